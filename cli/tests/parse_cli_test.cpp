// tallyvale-cli parse over the bundled samples: the statements the standard reading reconciles
// come out byte for byte as that reading gives them, the tampered one still needs review at
// its altered row, and the exit status says which.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "run_process.h"

namespace tallyvale {
namespace {

const std::string kSamples = TALLYVALE_SAMPLES_DIR;

testing::ProcessResult cli(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), TALLYVALE_CLI);
  return testing::run_process(args, input);
}

// The standard reading alone: the text layer's spans through parse-spans.
std::string standard_reading(const std::string& name) {
  const testing::ProcessResult spans = cli({"spans", kSamples + "/" + name});
  const std::string array = nlohmann::json::parse(spans.out)["spans"].dump();
  return cli({"parse-spans", "-", "--file-name", name}, array).out;
}

TEST(ParseCli, SamplesReadAsTheStandardReadingReadsThem) {
  struct Case {
    const char* file;
    int exit_code;
  };
  const Case cases[] = {
      {"bofa-crossyear-dec-jan.pdf", 0},
      {"chase-business-3p.pdf", 0},
      {"mercury-startup-checking.pdf", 0},
      {"month-01.pdf", 0},
      {"month-02.pdf", 0},
      {"wells-fargo-dualcol.pdf", 0},
      {"tampered-discrepancy.pdf", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const testing::ProcessResult r = cli({"parse", kSamples + "/" + c.file});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.out, standard_reading(c.file));
    EXPECT_NE(r.err.find(", pdf_vector, "), std::string::npos) << r.err;
  }
}

TEST(ParseCli, TheTamperedSampleStillPinpointsItsAlteredRow) {
  const testing::ProcessResult r = cli({"parse", kSamples + "/tampered-discrepancy.pdf"});
  ASSERT_EQ(r.exit_code, 3) << r.err;
  const nlohmann::json reconciliation = nlohmann::json::parse(r.out)["reconciliation"];
  EXPECT_EQ(reconciliation["reconciled"], false);
  ASSERT_EQ(reconciliation["discrepancyRows"].size(), 1u);
  EXPECT_EQ(reconciliation["discrepancyRows"][0]["rowIndex"], 6);  // row #7, counted from one
  EXPECT_EQ(r.err,
            "tampered-discrepancy.pdf: needs review, 15 transactions, pdf_vector, discrepancy "
            "$42.50\n");
}

TEST(ParseCli, FailuresAndUsage) {
  const testing::ProcessResult missing = cli({"parse", "/nonexistent/statement.pdf"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("Failed to load PDF '/nonexistent/statement.pdf'"), std::string::npos)
      << missing.err;
  EXPECT_EQ(cli({"parse"}).exit_code, 2);
  const testing::ProcessResult pretty = cli({"parse", kSamples + "/month-01.pdf", "--pretty"});
  EXPECT_EQ(pretty.exit_code, 0);
  EXPECT_EQ(nlohmann::json::parse(pretty.out),
            nlohmann::json::parse(standard_reading("month-01.pdf")));
}

}  // namespace
}  // namespace tallyvale
