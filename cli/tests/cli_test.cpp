// Drives tallyvale-cli as a user or a script would: arguments, standard input, exit status.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "tallyvale/parse.h"
#include "tallyvale/records_json.h"
#include "three_page_statement.h"

namespace tallyvale {
namespace {

using testing::ProcessResult;

using testing::cli;

// An empty span list still yields a whole statement: the universal_adaptive profile, two warnings,
// zero credits and not reconciled.
TEST(Cli, ParseSpansOfAnEmptyListPrintsTheEmptyStatement) {
  const ProcessResult r = cli({"parse-spans", "-", "--file-name", "x.pdf"}, "[]");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.out.back(), '\n');
  // Without --pretty the JSON is written on one line, so the only newline is the final one.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);  // compact: one line
  const auto json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["metadata"]["fileName"], "x.pdf");
  EXPECT_EQ(json["metadata"]["bankProfile"], "universal_adaptive");
  EXPECT_EQ(json["warnings"].size(), 2u);
  EXPECT_EQ(json["reconciliation"]["totalCreditsCents"], 0);
  EXPECT_FALSE(json["reconciliation"]["reconciled"]);
}

TEST(Cli, PrettyIndentsByTwoSpaces) {
  // With no FILE argument the spans come from standard input, as they do with "-".
  const ProcessResult r = cli({"parse-spans", "--pretty", "--file-name", "x.pdf"}, "[]");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // rfind from position 0 can match only at the start, so this is a starts-with check on the
  // two-space indentation.
  EXPECT_EQ(r.out.rfind("{\n  \"metadata\": {\n    \"fileName\": \"x.pdf\"", 0), 0u);
}

TEST(Cli, ReadsAFileArgument) {
  const ProcessResult r = cli({"parse-spans", TALLYVALE_EXAMPLES_DIR "/statement-spans.json",
                               "--file-name", "example.pdf"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["metadata"]["fileName"], "example.pdf");
}

// Takes the empty statement printed by parse-spans and adds one transaction whose direction
// contradicts its amount and whose fitid is blank, giving reconcile work to redo.
std::string statement_text() {
  const ProcessResult r = cli({"parse-spans", "--file-name", "x.pdf"}, "[]");
  auto json = nlohmann::json::parse(r.out);
  // amountCents -4500 with direction "credit": the sign wins, so reconcile must print "debit"; the
  // keys "edited" and "checkNumber" are absent, so their defaults show in the output.
  json["transactions"].push_back({{"id", "tx-0001"},
                                  {"page", 1},
                                  {"lineIndex", 3},
                                  {"date", "2026-01-05"},
                                  {"rawDate", "01/05"},
                                  {"payee", "AWS"},
                                  {"description", "Amazon Web Services!"},
                                  {"section", "Transactions"},
                                  {"amountCents", -4500},
                                  {"direction", "credit"},
                                  {"fitid", ""}});
  return json.dump();
}

TEST(Cli, ReconcileRecomputesAndReadsMissingEditedAsFalse) {
  const ProcessResult r = cli({"reconcile", "-"}, statement_text());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto tx = nlohmann::json::parse(r.out)["transactions"][0];
  EXPECT_EQ(tx["direction"], "debit");
  // The blank fitid is replaced by an assigned one; this exact string pins the assignment, so any
  // change to how FITIDs are made shows here.
  EXPECT_EQ(tx["fitid"], "TVCD1280AB73675305C8F6");
  EXPECT_EQ(tx["edited"], false);
  EXPECT_TRUE(tx["checkNumber"].is_null());
}

TEST(Cli, ReconcileFailuresNameTheKeyAndExitOne) {
  struct Case {
    std::string from;
    std::string to;
    std::string message;
  };
  // Each case makes one text edit to the valid statement: it drops the fitid key, gives
  // amountCents as a string, or repeats lineIndex, and the message names the key by its path.
  const Case cases[] = {
      {R"("fitid":"",)", "", "transactions[0].fitid: required key is missing"},
      {R"("amountCents":-4500)", R"("amountCents":"-45.00")",
       "transactions[0].amountCents: expected an integer, found string"},
      {R"("lineIndex":3)", R"("lineIndex":3,"lineIndex":4)",
       "transactions[0].lineIndex: duplicate key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string text = statement_text();
    const std::size_t at = text.find(c.from);
    // A pattern that is not found would make replace throw at npos, so the case stops here
    // instead.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    const ProcessResult r = cli({"reconcile"}, text);
    EXPECT_EQ(r.exit_code, 1);
    // A failed reconcile prints nothing on standard output; only standard error carries the
    // message.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Invalid StatementResult JSON: " + c.message + "\n");
  }
}

// Exit 2 marks a usage error, with its message on standard error; help and version exit 0 and
// print to standard output.
TEST(Cli, UsageErrorsExitTwoAndHelpExitsZero) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out_starts;
    std::string err_starts;
  };
  const Case cases[] = {
      {{}, 2, "", "tallyvale-cli: no command given"},
      {{"frobnicate"}, 2, "", "tallyvale-cli: unknown command 'frobnicate'"},
      {{"parse-spans", "-"}, 2, "", "tallyvale-cli: option --file-name is required"},
      {{"parse-spans", "--file-name"}, 2, "", "tallyvale-cli: option --file-name needs a value"},
      {{"reconcile", "a.json", "b.json"}, 2, "", "tallyvale-cli: unexpected argument 'b.json'"},
      {{"reconcile", "--format", "qbo"}, 2, "", "tallyvale-cli: unknown option --format"},
      {{"--help"}, 0, "Usage: tallyvale-cli COMMAND", ""},
      {{"--version"}, 0, "tallyvale-cli 0.1.0\n", ""},
      {{"-V"}, 0, "tallyvale-cli 0.1.0\n", ""},
      {{"reconcile", "--help"}, 0, "Usage: tallyvale-cli reconcile", ""},
      {{"parse-spans", "--help"}, 0, "Usage: tallyvale-cli parse-spans", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const ProcessResult r = cli(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    // An empty expected prefix matches any output, since rfind of "" at 0 returns 0, so those
    // cases check only the other stream.
    EXPECT_EQ(r.out.rfind(c.out_starts, 0), 0u) << r.out;
    EXPECT_EQ(r.err.rfind(c.err_starts, 0), 0u) << r.err;
  }
}

TEST(Cli, UnreadableFileIsAFailure) {
  // A missing file is a run failure, exit 1 with the system's error text, not a usage error.
  const ProcessResult r = cli({"reconcile", "/nonexistent/statement.json"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Failed to read '/nonexistent/statement.json': No such file or directory\n");
}

// The CLI must print exactly the library's own parse of the same spans, with sources removed, plus
// a newline.
TEST(Cli, ParseSpansGivesTheLibrarysStatement) {
  const std::vector<PageSpan> spans = testing::three_page_statement_spans();
  OrderedJson spans_json = OrderedJson::array();
  for (const PageSpan& span : spans)
    spans_json.push_back(to_json(span));
  const ProcessResult r =
      cli({"parse-spans", "-", "--file-name", "dec.pdf"}, write_json(spans_json));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string library =
      write_json(to_json(without_sources(parse_statement(spans, "dec.pdf"))));
  EXPECT_EQ(r.out, library + "\n");
  EXPECT_TRUE(nlohmann::json::parse(r.out)["reconciliation"]["reconciled"]);
}

TEST(Cli, ExampleStatementParsesAndReconciles) {
  const ProcessResult r = cli({"parse-spans", TALLYVALE_EXAMPLES_DIR "/statement-spans.json",
                               "--file-name", "example-statement.pdf"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["transactions"].size(), 6u);
  EXPECT_EQ(json["warnings"].size(), 0u);
  // The status message is printed only when the check fails, to show why the example did not
  // reconcile.
  EXPECT_TRUE(json["reconciliation"]["reconciled"]) << json["reconciliation"]["statusMessage"];
}

}  // namespace
}  // namespace tallyvale
