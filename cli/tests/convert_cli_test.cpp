// tallyvale-cli convert over the bundled samples: reconciled statements get their exports,
// the tampered one is held back, and the exit status says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "run_process.h"

namespace tallyvale {
namespace {

namespace fs = std::filesystem;

class ConvertCli : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = fs::temp_directory_path() / ("tallyvale-convert-test-" + std::to_string(getpid()));
    fs::remove_all(out_);
  }
  void TearDown() override { fs::remove_all(out_); }

  testing::ProcessResult convert(std::vector<std::string> args) {
    args.insert(args.begin(), {TALLYVALE_CLI, "convert"});
    args.insert(args.end(), {"-o", out_.string()});
    return testing::run_process(args, "");
  }

  fs::path out_;
};

const std::string kSamples = TALLYVALE_SAMPLES_DIR;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ConvertCli, WritesExportsOnlyForStatementsThatReconcile) {
  const auto r =
      convert({kSamples + "/chase-business-3p.pdf", kSamples + "/tampered-discrepancy.pdf",
               "--format", "xero", "--format", "IIF"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(r.out.find("chase-business-3p.pdf: reconciled, 44 transactions, pdf_vector, "
                       "discrepancy $0.00; wrote chase-business-3p_xero.csv, "
                       "chase-business-3p.iif\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("tampered-discrepancy.pdf: needs review, 15 transactions, pdf_vector, "
                       "discrepancy $42.50"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::exists(out_ / "chase-business-3p_xero.csv"));
  EXPECT_TRUE(fs::exists(out_ / "chase-business-3p.iif"));
  EXPECT_FALSE(fs::exists(out_ / "tampered-discrepancy_xero.csv"));
}

TEST_F(ConvertCli, ExitStatusZeroWhenAllReconcileAndOneOnAnError) {
  const auto ok = convert({kSamples + "/month-01.pdf"});
  EXPECT_EQ(ok.exit_code, 0) << ok.out << ok.err;
  EXPECT_TRUE(fs::exists(out_ / "month-01.qbo"));
  EXPECT_TRUE(fs::exists(out_ / "month-01_audit.xlsx"));

  const auto missing = convert({"/nonexistent/statement.pdf"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out.rfind("statement.pdf: error: Failed to load PDF", 0), 0u) << missing.out;

  const auto bad_format = convert({kSamples + "/month-01.pdf", "--format", "pdf"});
  EXPECT_EQ(bad_format.exit_code, 2);
}

// The choices apply to every file: read as a card, each is read by the careful reading and the
// tampered statement's discrepancy turns sign; a bad value writes nothing, not even the folder.
TEST_F(ConvertCli, ReadingChoicesApplyToEveryFile) {
  const auto card = convert({kSamples + "/tampered-discrepancy.pdf", kSamples + "/month-01.pdf",
                             "--statement-type", "card", "--format", "csv"});
  EXPECT_EQ(card.exit_code, 3) << card.err;
  EXPECT_NE(card.out.find("tampered-discrepancy.pdf: needs review, 15 transactions, "
                          "pdf_text_layout, discrepancy -$42.50"),
            std::string::npos)
      << card.out;
  // The standard reading reads bank accounts only: the careful reading reads the other file too.
  EXPECT_NE(card.out.find("month-01.pdf: reconciled, 14 transactions, pdf_text_layout, "),
            std::string::npos)
      << card.out;

  fs::remove_all(out_);
  const auto bad = convert({kSamples + "/month-01.pdf", "--locale", "eu"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_TRUE(
      bad.err.starts_with("tallyvale-cli: Invalid locale 'eu': expected us, "
                          "day-first-dot, day-first-comma or india\n"))
      << bad.err;
  EXPECT_FALSE(fs::exists(out_));
}

// Two statements of one name in one run: the second gets numbered names, and its line says so.
TEST_F(ConvertCli, AStatementNameWrittenEarlierInTheRunGetsANumber) {
  const fs::path in = out_ / "in";
  for (const char* folder : {"a", "b"}) {
    fs::create_directories(in / folder);
    fs::copy_file(kSamples + "/month-01.pdf", in / folder / "stmt.pdf");
  }
  fs::copy_file(kSamples + "/month-02.pdf", in / "b" / "stmt.pdf",
                fs::copy_options::overwrite_existing);
  const auto r = convert({(in / "a" / "stmt.pdf").string(), (in / "b" / "stmt.pdf").string()});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("; wrote stmt.qbo, stmt_audit.xlsx\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("; wrote stmt_2.qbo, stmt_audit_2.xlsx\n"), std::string::npos) << r.out;
  for (const char* name : {"stmt.qbo", "stmt_audit.xlsx", "stmt_2.qbo", "stmt_audit_2.xlsx"}) {
    EXPECT_TRUE(fs::is_regular_file(out_ / name)) << name;
  }
  // Each holds its own statement: the second did not replace the first.
  EXPECT_NE(read(out_ / "stmt.qbo"), read(out_ / "stmt_2.qbo"));
}

// A link planted under an export's name is replaced, never followed out of the output folder.
TEST_F(ConvertCli, ALinkUnderAnExportNameIsReplacedNotFollowed) {
  fs::create_directories(out_);
  const fs::path profile = out_ / ".profile";
  { std::ofstream(profile) << "export PATH=$HOME/bin:$PATH\n"; }
  fs::create_symlink(profile, out_ / "month-01.qbo");
  const auto r = convert({kSamples + "/month-01.pdf", "--format", "qbo"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(read(profile), "export PATH=$HOME/bin:$PATH\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out_ / "month-01.qbo")));
  EXPECT_GT(fs::file_size(out_ / "month-01.qbo"), 0u);
}

}  // namespace
}  // namespace tallyvale
