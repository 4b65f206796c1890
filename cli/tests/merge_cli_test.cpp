// Drives `tallyvale-cli merge` as a script would: statements in, one merge result out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "tallyvale/records_json.h"

namespace tallyvale {
namespace {

using testing::ProcessResult;

using testing::cli;

// Builds statements in memory, serialises them with to_json and write_json, and pipes that text
// into `tallyvale-cli merge` on standard input. The merge result is then read back as JSON.
// month() fills only the file name, the period start and the two balances, which is all the
// continuity checks use. Other tests cover the two-space --pretty layout, invalid JSON, extra
// arguments and help text, and they check only prefixes of the outputs.
StatementResult month(std::string file_name, std::string period_start, int64_t beginning,
                      int64_t ending) {
  StatementResult s;
  s.metadata.file_name = std::move(file_name);
  s.metadata.period_start = std::move(period_start);
  s.metadata.beginning_balance_cents = beginning;
  s.metadata.ending_balance_cents = ending;
  return s;
}

std::string statements_text(const std::vector<StatementResult>& statements) {
  OrderedJson array = OrderedJson::array();
  for (const StatementResult& s : statements)
    array.push_back(to_json(s));
  return write_json(array);
}

TEST(CliMerge, PrintsTheMergeOfStandardInputOnOneLine) {
  // February comes first, yet the first check starts from jan.pdf, so merge orders by period
  // start. January ends at 150100 and February begins at 150000, so the gap is 150000 - 150100 =
  // -100 cents.
  const std::string input = statements_text({month("feb.pdf", "2026-02-01", 150000, 130000),
                                             month("jan.pdf", "2026-01-01", 100000, 150100)});
  // Both forms read standard input: no argument at all, and the explicit "-".
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"merge"}, std::vector<std::string>{"merge", "-"}}) {
    SCOPED_TRACE(args.size());
    const ProcessResult r = cli(args, input);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The one newline must be the last character, which means compact JSON on a single line.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["merged"]["metadata"]["fileName"], "merged-2files.pdf");
    EXPECT_EQ(json["sourceCount"], 2);
    EXPECT_EQ(json["continuityChecks"][0]["fromFile"], "jan.pdf");
    EXPECT_EQ(json["continuityChecks"][0]["gapCents"], -100);
    EXPECT_EQ(json["allContinuous"], false);
    EXPECT_EQ(json["merged"]["warnings"][0],
              "Balance continuity gap detected between consecutive monthly statements.");
  }
}

TEST(CliMerge, PrettyIndentsByTwoSpaces) {
  // An empty array still gives a merged statement named merged-empty.pdf; rfind(prefix, 0) == 0 is
  // a starts-with test.
  const ProcessResult r = cli({"merge", "--pretty"}, "[]");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\n  \"merged\": {\n    \"metadata\": {\n      \"fileName\": "
                        "\"merged-empty.pdf\",",
                        0),
            0u)
      << r.out;
}

TEST(CliMerge, FailuresAndUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int exit_code;
    std::string out_starts;
    std::string err;
  };
  // Exit codes: 1 for JSON that is not a StatementResult array, 2 for a usage error, 0 for help.
  const Case cases[] = {
      {{"merge"},
       "{}",
       1,
       "",
       "Invalid StatementResult[] JSON: document: expected an array, found object\n"},
      {{"merge"},
       "[{}]",
       1,
       "",
       "Invalid StatementResult[] JSON: [0].metadata: required key is missing\n"},
      {{"merge", "a.json", "b.json"}, "", 2, "", "tallyvale-cli: unexpected argument 'b.json'"},
      {{"merge", "--help"}, "", 0, "Usage: tallyvale-cli merge [FILE|-] [--pretty]", ""},
      {{"--help"}, "", 0, "Usage: tallyvale-cli COMMAND", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ProcessResult r = cli(c.args, c.input);
    EXPECT_EQ(r.exit_code, c.exit_code);
    // rfind("", 0) returns 0, so an empty expected prefix accepts any output; these cases
    // constrain only the streams they name.
    EXPECT_EQ(r.out.rfind(c.out_starts, 0), 0u) << r.out;
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  }
  // The top-level help must list merge in its command table with this exact spacing.
  EXPECT_NE(cli({"--help"}).out.find("  merge        merge several statements"), std::string::npos);
}

}  // namespace
}  // namespace tallyvale
