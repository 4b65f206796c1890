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

// Claims in the order of one run: the statement numbered `owner` asks for `name`.
TEST(OutputNames, ANameAnotherStatementTookGetsANumber) {
  struct Case {
    std::string_view name;
    std::size_t owner;
    std::string_view taken;
  };
  const Case cases[] = {
      {"a_b.qbo", 0, "a_b.qbo"},
      {"a_b_audit.xlsx", 0, "a_b_audit.xlsx"},
      {"a_b.qbo", 0, "a_b.qbo"},  // a format listed twice writes one file
      {"a_b.qbo", 1, "a_b_2.qbo"},
      {"a_b_audit.xlsx", 1, "a_b_audit_2.xlsx"},
      {"a_b.qbo", 1, "a_b_2.qbo"},
      {"A_B.QBO", 2, "A_B_3.QBO"},  // letter case aside, both earlier names are taken
      {"a_b_2.qbo", 3, "a_b_2_2.qbo"},
      {"noextension", 4, "noextension"},
      {"noextension", 5, "noextension_2"},
      {".hidden", 6, ".hidden"},
      {".hidden", 7, ".hidden_2"},
  };
  OutputNames names;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " for " + std::to_string(c.owner));
    EXPECT_EQ(names.claim(c.name, c.owner), c.taken);
  }
}

}  // namespace
}  // namespace tallyvale
