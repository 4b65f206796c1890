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

// A statement of the reading chain as the plain entry gives it: without where its figures were
// printed, which the reading chain adds and parse-spans leaves out.
std::string without_sources(const std::string& statement_json) {
  nlohmann::ordered_json statement = nlohmann::ordered_json::parse(statement_json);
  for (const char* key : {"beginningBalanceSource", "endingBalanceSource", "evidence"})
    statement["metadata"].erase(key);
  for (auto& tx : statement["transactions"])
    tx.erase("source");
  return statement.dump() + "\n";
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
    EXPECT_EQ(without_sources(r.out), standard_reading(c.file));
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

// The user's reading choices are part of the statement's warnings, last, in a fixed order,
// whatever reading gave the statement; a chosen bank is the statement's bank.
TEST(ParseCli, ReadingChoicesAreNamedInTheWarnings) {
  struct Case {
    std::vector<std::string> options;
    const char* warning;
    const char* bank_name;
  };
  const Case cases[] = {
      {{"--profile", "chase"}, "Read as chosen: profile chase.", "Chase Business / Banking"},
      {{"--profile", "amex"}, "Read as chosen: profile amex.", "American Express"},
      {{"--statement-type", "card", "--locale", "us"},
       "Read as chosen: locale us; statement type card.",
       "Chase Business / Banking"},
      {{"--account", "1", "--profile", "wells_fargo", "--locale", "day-first-dot",
        "--statement-type", "bank"},
       "Read as chosen: locale day-first-dot; statement type bank; profile wells_fargo; account 1.",
       "Wells Fargo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    std::vector<std::string> args = {"parse", kSamples + "/tampered-discrepancy.pdf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const testing::ProcessResult r = cli(args);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const nlohmann::json statement = nlohmann::json::parse(r.out);
    ASSERT_FALSE(statement["warnings"].empty());
    EXPECT_EQ(statement["warnings"].back(), c.warning);
    EXPECT_EQ(statement["metadata"]["bankName"], c.bank_name);
  }

  // Choices that fit the standard reading keep its statement; only the warning is added.
  const testing::ProcessResult chosen = cli(
      {"parse", kSamples + "/month-01.pdf", "--locale", "us", "--profile", "universal_adaptive"});
  ASSERT_EQ(chosen.exit_code, 0) << chosen.err;
  nlohmann::json detected = nlohmann::json::parse(standard_reading("month-01.pdf"));
  detected["warnings"].push_back("Read as chosen: locale us; profile universal_adaptive.");
  EXPECT_EQ(nlohmann::json::parse(without_sources(chosen.out)), detected);
}

// A value the engine does not take is a usage error naming the option and the value, before
// any file is read; watch chooses no account, since each file's accounts are its own.
TEST(ParseCli, InvalidReadingChoicesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::string pdf = kSamples + "/month-01.pdf";
  const Case cases[] = {
      {{"parse", pdf, "--locale", "fr"},
       "Invalid locale 'fr': expected us, day-first-dot, day-first-comma or india"},
      {{"parse", pdf, "--locale", "US"},
       "Invalid locale 'US': expected us, day-first-dot, day-first-comma or india"},
      {{"parse", pdf, "--statement-type", "savings"},
       "Invalid statement type 'savings': expected bank or card"},
      {{"parse", pdf, "--profile", "hsbc"},
       "Invalid profile 'hsbc': expected one of chase, bank_of_america, wells_fargo, mercury, "
       "stripe, wise, amex, universal_adaptive"},
      {{"parse", pdf, "--account", "0"}, "Invalid account '0': expected a number from 1"},
      {{"parse", pdf, "--account", "2x"}, "Invalid account '2x': expected a number from 1"},
      {{"parse", pdf, "--account", "-1"}, "Invalid account '-1': expected a number from 1"},
      {{"parse", pdf, "--locale"}, "option --locale needs a value"},
      {{"parse", pdf, "--profile", "chase", "--profile", "amex"}, "option --profile given twice"},
      {{"parse", "/nonexistent.pdf", "--statement-type", "debit"},
       "Invalid statement type 'debit': expected bank or card"},
      {{"convert", pdf, "--account", "first"}, "Invalid account 'first': expected a number from 1"},
      {{"convert", pdf, "--locale", "day-first"},
       "Invalid locale 'day-first': expected us, day-first-dot, day-first-comma or india"},
      {{"watch", "--inbox", "/nonexistent", "--output", "/nonexistent", "--once", "--profile",
        "citi"},
       "Invalid profile 'citi': expected one of chase, bank_of_america, wells_fargo, mercury, "
       "stripe, wise, amex, universal_adaptive"},
      {{"watch", "--inbox", "/nonexistent", "--output", "/nonexistent", "--once", "--account", "1"},
       "unknown option --account"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const testing::ProcessResult r = cli(c.args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    const std::string usage = "Usage: tallyvale-cli " + c.args.front() + " ";
    EXPECT_TRUE(r.err.starts_with("tallyvale-cli: " + std::string(c.message) + "\n\n" + usage))
        << r.err;
  }
}

TEST(ParseCli, FailuresAndUsage) {
  const testing::ProcessResult missing = cli({"parse", "/nonexistent/statement.pdf"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("Failed to load PDF '/nonexistent/statement.pdf'"), std::string::npos)
      << missing.err;
  EXPECT_EQ(cli({"parse"}).exit_code, 2);
  const testing::ProcessResult pretty = cli({"parse", kSamples + "/month-01.pdf", "--pretty"});
  EXPECT_EQ(pretty.exit_code, 0);
  EXPECT_EQ(nlohmann::json::parse(without_sources(pretty.out)),
            nlohmann::json::parse(standard_reading("month-01.pdf")));
}

}  // namespace
}  // namespace tallyvale
