#include "tallyvale/output_names.h"

#include <gtest/gtest.h>

namespace tallyvale {
namespace {

TEST(OutputNames, StemKeepsLettersDigitsAndHyphens) {
  struct Case {
    std::string_view file_name;
    std::string_view stem;
  };
  const Case cases[] = {
      {"Chase Jan 2024.pdf", "Chase_Jan_2024"},
      {"my.statement.pdf", "my_statement"},
      {"\u00e9.pdf", "_"},  // one "_" per character, not per byte
      {"month-01.PDF", "month-01"},
      {"under_score.pdf", "under_score"},
      {"noextension", "noextension"},
      {".pdf", "_pdf"},  // a leading dot does not start an extension
      {"", "statement"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name);
    EXPECT_EQ(output_stem(c.file_name), c.stem);
  }
}

TEST(OutputNames, SuffixPerFormat) {
  EXPECT_EQ(output_file_name("a", ExportFormat::kQbo), "a.qbo");
  EXPECT_EQ(output_file_name("a", ExportFormat::kIif), "a.iif");
  EXPECT_EQ(output_file_name("a", ExportFormat::kStandardCsv), "a.csv");
  EXPECT_EQ(output_file_name("a", ExportFormat::kAuditXlsx), "a_audit.xlsx");
  EXPECT_EQ(output_file_name("a", ExportFormat::kXeroCsv), "a_xero.csv");
}

}  // namespace
}  // namespace tallyvale
