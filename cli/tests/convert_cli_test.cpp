// tallyvale-cli convert over the bundled samples: reconciled statements get their exports,
// the tampered one is held back, and the exit status says so.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace tallyvale
