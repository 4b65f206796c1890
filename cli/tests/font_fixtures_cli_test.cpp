// tallyvale-cli over statements printed by Chromium, whose text is shown in two-byte glyph
// codes: read through the fonts when they map codes to characters, through OCR when they do not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "run_process.h"

namespace tallyvale {
namespace {

namespace fs = std::filesystem;

// Runs the built tool on two fixture PDFs and checks what it prints. The spans test looks for
// single words, an amount, the pdf_vector engine and usedOcr false in the JSON output of one file.
// The convert test gives both files to a single call and expects each to reconcile 15 transactions
// at $0.00, the first through pdf_vector and the second through tesseract_tsv. fixture() finds
// files relative to this source file, and cli() puts the tool first with empty standard input.
std::string fixture(const std::string& name) {
  // The path starts from __FILE__, so the working directory does not matter; lexically_normal
  // folds the ".." steps without touching the disk.
  return (fs::path(__FILE__).parent_path() / ".." / ".." / "acquisition" / "tests" / "fixtures" /
          name)
      .lexically_normal()
      .string();
}

testing::ProcessResult cli(std::vector<std::string> args) {
  args.insert(args.begin(), TALLYVALE_CLI);
  return testing::run_process(args, "");
}

TEST(FontFixturesCli, SpansGiveTheWordsOfAPrintedStatement) {
  const auto r = cli({"spans", fixture("first-community-chromium.pdf")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Each entry is a raw JSON key and value, so a match needs the exact quoted form; "Lumière" also
  // checks that the accented character comes out as itself.
  for (std::string_view expected :
       {R"("text":"First")", R"("text":"Community")", R"("text":"Bank")", R"("text":"Lumière")",
        R"("text":"$11,288.23")", R"("engine":"pdf_vector")", R"("usedOcr":false)"}) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
  }
  EXPECT_EQ(r.err, "");
}

TEST(FontFixturesCli, ConvertReconcilesThroughTheFontsOrThroughOcr) {
  // The pid keeps parallel runs apart, and the folder is removed before and after the run, so a
  // folder left by an earlier failure does not change the result.
  const fs::path out =
      fs::temp_directory_path() / ("tallyvale-font-fixtures-test-" + std::to_string(getpid()));
  fs::remove_all(out);
  const auto r = cli({"convert", fixture("first-community-chromium.pdf"),
                      fixture("first-community-no-unicode.pdf"), "-o", out.string()});
  fs::remove_all(out);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("first-community-chromium.pdf: reconciled, 15 transactions, pdf_vector, "
                       "discrepancy $0.00"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("first-community-no-unicode.pdf: reconciled, 15 transactions, "
                       "tesseract_tsv, discrepancy $0.00"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace tallyvale
