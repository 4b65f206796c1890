/*
 * Checks the two export entry points that take statement JSON text. One returns a JSON export
 * result and the other returns workbook bytes. statement_json supplies one numbered transaction
 * and the file name 2024/jan.pdf. Each expected file name is built on the stem jan taken from that
 * name. The cases cover every accepted spelling of each text format, the order of the checks, the
 * wording of failure messages, and the binary path with its zip entry count.
 */
#include <gtest/gtest.h>

#include "statement_builder.h"
#include "tallyvale/entry.h"
#include "zip_reader.h"

namespace tallyvale {
namespace {

std::string statement_json() {
  StatementResult s;
  s.metadata.file_name = "2024/jan.pdf";
  s.transactions = {testing::make_transaction(-4510)};
  testing::number_transactions(s.transactions);
  s.transactions[0].fitid = "TV01";
  return write_json(to_json(s));
}

TEST(ExportStatementText, ReturnsTheExportResultJson) {
  struct Case {
    std::string format;
    std::string filename;
    std::string mime_type;
    std::string content_start;
  };
  const Case cases[] = {
      {"qbo", "jan.qbo", "application/vnd.intu.qbo", "<?xml version=\"1.0\""},
      {" IIF ", "jan.iif", "text/plain;charset=utf-8", "!TRNS\t"},
      {"csv", "jan.csv", "text/csv;charset=utf-8",
       "\xEF\xBB\xBF"
       "Date,"},
      {"standard_csv", "jan.csv", "text/csv;charset=utf-8",
       "\xEF\xBB\xBF"
       "Date,"},
      {"Xero", "jan-xero.csv", "text/csv;charset=utf-8", "*Date,*Amount"},
      {"xero_csv", "jan-xero.csv", "text/csv;charset=utf-8", "*Date,*Amount"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const Result<std::string> result = export_statement_text(statement_json(), c.format);
    ASSERT_TRUE(result) << result.error();
    // ordered_json keeps keys in the order they were written, so the key list checks that order as
    // well as the names.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(result.value());
    std::vector<std::string> keys;
    for (const auto& item : json.items())
      keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"content", "filename", "mimeType", "exportedCount",
                                              "totalCount"}));
    // Only the start of the content is compared, which is the header each format writes first.
    EXPECT_EQ(json["content"].get<std::string>().rfind(c.content_start, 0), 0u);
    EXPECT_EQ(json["filename"], c.filename);
    EXPECT_EQ(json["mimeType"], c.mime_type);
    EXPECT_EQ(json["exportedCount"], 1);
    EXPECT_EQ(json["totalCount"], 1);
  }
}

TEST(ExportStatementText, Failures) {
  struct Case {
    std::string statement;
    std::string format;
    std::string message;
  };
  // Each message shows the format trimmed and lowercased. xlsx is refused by this text entry
  // point, even though export_statement_xlsx produces it.
  const Case cases[] = {
      {statement_json(), "xlsx", "Unsupported text export format 'xlsx'"},
      {statement_json(), " XLSX ", "Unsupported text export format 'xlsx'"},
      {statement_json(), "PDF", "Unsupported text export format 'pdf'"},
      {statement_json(), "", "Unsupported text export format ''"},
      {"{}", "qbo", "Invalid StatementResult JSON: metadata: required key is missing"},
      // The statement is checked before the format.
      {"{}", "pdf", "Invalid StatementResult JSON: metadata: required key is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Result<std::string> result = export_statement_text(c.statement, c.format);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.message);
  }
}

TEST(ExportStatementXlsx, ReturnsTheWorkbookOrTheReaderMessage) {
  const Result<ExportBinaryResult> result = export_statement_xlsx(statement_json());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value().filename, "jan-audit.xlsx");
  EXPECT_EQ(result.value().exported_count, 1u);
  // The workbook bytes are read back as a zip archive, which must hold seven entries.
  EXPECT_EQ(testing::read_zip(result.value().bytes).entries.size(), 7u);

  // A JSON array is not a statement object, so the reader's message comes back behind its prefix.
  const Result<ExportBinaryResult> bad = export_statement_xlsx("[]");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("Invalid StatementResult JSON: ", 0), 0u);
}

}  // namespace
}  // namespace tallyvale
