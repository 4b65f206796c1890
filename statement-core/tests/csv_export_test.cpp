/*
 * Checks the two CSV writers byte for byte: export_standard_csv, which starts with kBom and writes
 * fourteen columns, and export_xero_csv, which writes six columns and no kBom. Each test wraps
 * transactions with statement_with and compares the whole content, so column order, CRLF endings,
 * quoting, formula escaping and amount formatting are pinned at once.
 */
#include "tallyvale/csv_export.h"

#include <gtest/gtest.h>

#include <limits>

#include "statement_builder.h"

namespace tallyvale {
namespace {

using testing::make_transaction;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kStandardHeader =
    "Date,Payee,Description,Section,Type,Debit,Credit,Amount,Running Balance,Check Number,"
    "Reference,FITID,Page,Source File\r\n";
constexpr std::string_view kXeroHeader =
    "*Date,*Amount,Payee,Description,Reference,Check Number\r\n";

// The file name has a directory and a space, so the derived name shows the directory dropped, the
// space turned into a hyphen and .pdf replaced by .csv, or by -xero.csv for Xero.
StatementResult statement_with(std::vector<Transaction> transactions) {
  StatementResult s;
  s.metadata.file_name = "2024/Jan Statement.pdf";
  s.transactions = std::move(transactions);
  return s;
}

TEST(CsvExport, EmptyStatementGivesTheHeaderOnly) {
  const StatementResult s = statement_with({});
  const ExportResult standard = export_standard_csv(s);
  EXPECT_EQ(standard.content, std::string(kBom) + std::string(kStandardHeader));
  EXPECT_EQ(standard.filename, "Jan-Statement.csv");
  EXPECT_EQ(standard.mime_type, "text/csv;charset=utf-8");
  EXPECT_EQ(standard.exported_count, 0u);
  EXPECT_EQ(standard.total_count, 0u);
  const ExportResult xero = export_xero_csv(s);
  // Xero content starts straight at its header, with no kBom.
  EXPECT_EQ(xero.content, kXeroHeader);
  EXPECT_EQ(xero.filename, "Jan-Statement-xero.csv");
  EXPECT_EQ(xero.exported_count, 0u);
}

// Payee and description carry a comma, double quotes and a newline, so the expected lines show
// such fields wrapped in quotes with inner quotes doubled.
Transaction full_row() {
  // As the expected line shows, -4510 is read in hundredths as 45.10 under Debit and -45.10 under
  // Amount, -1234 is the running balance -12.34, and 3 is the page.
  Transaction tx = make_transaction(-4510, -1234, 3);
  tx.date = "2024-01-05";
  tx.payee = "Smith, \"Jr\"";
  tx.description = "Check 1042\nSmith";
  tx.section = "Checks Paid";
  tx.check_number = "1042";
  tx.reference = "REF9";
  tx.fitid = "TVFITID0001";
  tx.source_file = "jan.pdf";
  return tx;
}

TEST(CsvExport, StandardRowsFieldByField) {
  struct Case {
    std::string name;
    Transaction tx;
    std::string line;
  };
  // No running balance and a reset source_file leave those columns empty, and an amount of zero is
  // written as CREDIT 0.00.
  Transaction zero = make_transaction(0);
  zero.fitid = "F0";
  zero.source_file.reset();
  // The expected Debit holds the full magnitude 92233720368547758.08, one hundredth past the
  // largest positive int64 read in hundredths.
  Transaction extreme = make_transaction(std::numeric_limits<int64_t>::min());
  extreme.fitid = "FX";
  const Case cases[] = {
      {"debit with every field", full_row(),
       "2024-01-05,\"Smith, \"\"Jr\"\"\",\"Check 1042\nSmith\",Checks Paid,DEBIT,45.10,,-45.10,"
       "-12.34,1042,REF9,TVFITID0001,3,jan.pdf\r\n"},
      {"zero is a credit, absent fields empty", zero,
       "2026-01-05,Row,Row,Transactions,CREDIT,,0.00,0.00,,,,F0,1,\r\n"},
      {"most negative amount", extreme,
       "2026-01-05,Row,Row,Transactions,DEBIT,92233720368547758.08,,-92233720368547758.08,,,,FX,1,"
       "statement.pdf\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportResult r = export_standard_csv(statement_with({c.tx}));
    EXPECT_EQ(r.content, std::string(kBom) + std::string(kStandardHeader) + c.line);
    EXPECT_EQ(r.exported_count, 1u);
    EXPECT_EQ(r.total_count, 1u);
  }
}

TEST(CsvExport, XeroReferenceFallsBackToFitid) {
  struct Case {
    std::string name;
    Transaction tx;
    std::string line;
  };
  // With no reference set, the Xero Reference column takes the fitid and Check Number stays empty.
  Transaction neither = make_transaction(250000);
  neither.fitid = "TVFITID0002";
  Transaction reference_only = neither;
  reference_only.reference = "ACH 77";
  const Case cases[] = {
      {"reference wins over check number", full_row(),
       "2024-01-05,-45.10,\"Smith, \"\"Jr\"\"\",\"Check 1042\nSmith\",REF9,1042\r\n"},
      {"neither: the fitid", neither, "2026-01-05,2500.00,Row,Row,TVFITID0002,\r\n"},
      {"reference only", reference_only, "2026-01-05,2500.00,Row,Row,ACH 77,\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(export_xero_csv(statement_with({c.tx})).content, std::string(kXeroHeader) + c.line);
  }
}

// Every text field starts with =, @, +, - or a tab, each of which the expected lines prefix with
// an apostrophe.
Transaction hostile_row() {
  Transaction tx = make_transaction(-200, -300);
  tx.date = "2024-01-05";
  tx.payee = "=HYPERLINK(\"http://x\")";
  tx.description = "@SUM(A1:A2)";
  tx.section = "+1+1";
  tx.check_number = "-2+3";
  tx.reference = "\t=1";
  tx.fitid = "=F";
  tx.source_file = "=s.pdf";
  return tx;
}

TEST(CsvExport, FormulaTextsBecomePlainTextButAmountsStayNumbers) {
  const Transaction tx = hostile_row();
  EXPECT_EQ(export_standard_csv(statement_with({tx})).content,
            std::string(kBom) + std::string(kStandardHeader) +
                "2024-01-05,\"'=HYPERLINK(\"\"http://x\"\")\",'@SUM(A1:A2),'+1+1,DEBIT,2.00,,-2.00,"
                "-3.00,'-2+3,'\t=1,'=F,1,'=s.pdf\r\n");
  // Amount -2.00 starts with a minus yet gets no apostrophe, since only text fields are escaped.
  EXPECT_EQ(export_xero_csv(statement_with({tx})).content,
            std::string(kXeroHeader) +
                "2024-01-05,-2.00,\"'=HYPERLINK(\"\"http://x\"\")\",'@SUM(A1:A2),'\t=1,'-2+3\r\n");
}

}  // namespace
}  // namespace tallyvale
