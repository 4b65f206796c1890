/*
 * Tests the audit workbook export by reading the produced package back through the test ZIP
 * reader, which also checks headers and CRCs. Each XML part is then compared byte for byte or by
 * exact substrings. Sheet 1 lists one row per transaction under a header row and ends in a TOTAL
 * row of SUM formulas. Sheet 2 builds the reconciliation from formulas that point into sheet 1 as
 * Transactions!. Every formula cell also carries a cached value, so the expected strings pin both
 * the formula and the number the engine computed for it.
 */
#include "tallyvale/xlsx_export.h"

#include <gtest/gtest.h>

#include "statement_builder.h"
#include "zip_reader.h"

namespace tallyvale {
namespace {

using testing::make_transaction;

// Shared prefix of both worksheets. Tests append the columns, the sheet data and the closing tags
// to it to form a whole expected sheet.
constexpr std::string_view kSheetStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
// Widths for the ten columns A to J. The four amount columns E to H share one col element of width
// 16.
constexpr std::string_view kTransactionCols =
    "<cols><col min=\"1\" max=\"1\" width=\"13\" customWidth=\"1\"/><col min=\"2\" max=\"2\" "
    "width=\"26\" customWidth=\"1\"/><col min=\"3\" max=\"3\" width=\"46\" customWidth=\"1\"/><col "
    "min=\"4\" max=\"4\" width=\"24\" customWidth=\"1\"/><col min=\"5\" max=\"8\" width=\"16\" "
    "customWidth=\"1\"/><col min=\"9\" max=\"9\" width=\"24\" customWidth=\"1\"/><col min=\"10\" "
    "max=\"10\" width=\"8\" customWidth=\"1\"/></cols>";
// Header cells use style 1 and inline strings, so the expected text needs no shared-string
// lookups.
constexpr std::string_view kHeaderRow =
    "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Date</t></is></c><c r=\"B1\" s=\"1\" "
    "t=\"inlineStr\"><is><t>Payee</t></is></c><c r=\"C1\" s=\"1\" "
    "t=\"inlineStr\"><is><t>Description</t></is></c><c r=\"D1\" s=\"1\" "
    "t=\"inlineStr\"><is><t>Section</t></is></c><c r=\"E1\" s=\"1\" "
    "t=\"inlineStr\"><is><t>Debit</t></is></c><c r=\"F1\" s=\"1\" "
    "t=\"inlineStr\"><is><t>Credit</t></is></c><c r=\"G1\" s=\"1\" t=\"inlineStr\"><is><t>Net "
    "Amount</t></is></c><c r=\"H1\" s=\"1\" t=\"inlineStr\"><is><t>Running "
    "Balance</t></is></c><c r=\"I1\" s=\"1\" t=\"inlineStr\"><is><t>FITID</t></is></c><c "
    "r=\"J1\" s=\"1\" t=\"inlineStr\"><is><t>Page</t></is></c></row>";

struct Workbook {
  testing::ZipArchive archive;
  // Index 5 and 6 follow the entry order pinned by PackageHasTheSevenEntriesInOrder. at() throws
  // if the package holds fewer entries.
  const std::string& sheet1() const { return archive.entries.at(5).data; }
  const std::string& sheet2() const { return archive.entries.at(6).data; }
};

// Exports, then reads the bytes back. read_zip throws on a malformed package or a CRC mismatch,
// which fails the test.
Workbook open(const StatementResult& s) {
  return Workbook{testing::read_zip(export_audit_xlsx(s).bytes)};
}

// Fixed metadata so that every test can rely on the same file, bank and account values. The
// expected file name jan-audit.xlsx is derived from jan.pdf.
StatementResult statement_with(std::vector<Transaction> transactions) {
  StatementResult s;
  s.metadata.file_name = "jan.pdf";
  s.metadata.bank_name = "Chase";
  s.metadata.account_last4 = "4821";
  s.transactions = std::move(transactions);
  testing::number_transactions(s.transactions);
  return s;
}

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(XlsxExport, FixedPartsHaveTheirExactSizes) {
  struct Case {
    std::string_view name;
    std::size_t size;
  };
  // Exact byte counts for each fixed part. Any edit to their text, even whitespace, must update
  // these.
  const Case cases[] = {{"[Content_Types].xml", 835},
                        {"_rels/.rels", 300},
                        {"xl/workbook.xml", 361},
                        {"xl/_rels/workbook.xml.rels", 575},
                        {"xl/styles.xml", 1001}};
  // Stops the test before the loop indexes past either array if the counts differ.
  ASSERT_EQ(std::size(kXlsxFixedParts), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(kXlsxFixedParts[i].name, cases[i].name);
    EXPECT_EQ(kXlsxFixedParts[i].text.size(), cases[i].size);
    EXPECT_FALSE(kXlsxFixedParts[i].text.ends_with('\n'));
  }
}

// Beyond names and order, every entry must use method 8 (DEFLATE) with the same fixed time, date
// and attributes. These fixed values keep the output identical between runs.
TEST(XlsxExport, PackageHasTheSevenEntriesInOrder) {
  const ExportBinaryResult r = export_audit_xlsx(statement_with({make_transaction(5)}));
  EXPECT_EQ(r.filename, "jan-audit.xlsx");
  EXPECT_EQ(r.mime_type, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_EQ(r.exported_count, 1u);
  EXPECT_EQ(r.total_count, 1u);
  const testing::ZipArchive archive = testing::read_zip(r.bytes);
  const std::string_view names[] = {"[Content_Types].xml",     "_rels/.rels",
                                    "xl/workbook.xml",         "xl/_rels/workbook.xml.rels",
                                    "xl/styles.xml",           "xl/worksheets/sheet1.xml",
                                    "xl/worksheets/sheet2.xml"};
  ASSERT_EQ(archive.entries.size(), std::size(names));
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(archive.entries[i].name, names[i]);
    EXPECT_EQ(archive.entries[i].method, 8);
    EXPECT_EQ(archive.entries[i].dos_date, 0x0021);
    EXPECT_EQ(archive.entries[i].dos_time, 0);
    EXPECT_EQ(archive.entries[i].external_attributes, 0x81A40000u);
    // Only the first five parts are constant; the two sheets depend on the statement.
    if (i < 5) {
      EXPECT_EQ(archive.entries[i].data, kXlsxFixedParts[i].text);
    }
  }
}

// With no transactions the TOTAL row still lands in row 3 and sums the empty row 2, so the range
// never runs backwards. In general the total row is max(n,1)+2: row 3 for zero or one transaction,
// row 27 for 25.
TEST(XlsxExport, EmptyStatementTotalsInRowThree) {
  const Workbook book = open(statement_with({}));
  EXPECT_EQ(book.sheet1(),
            std::string(kSheetStart) + std::string(kTransactionCols) + "<sheetData>" +
                std::string(kHeaderRow) +
                "<row r=\"3\"><c r=\"A3\" s=\"1\" t=\"inlineStr\"><is><t>TOTAL</t></is></c>"
                "<c r=\"E3\" s=\"3\"><f>SUM(E2:E2)</f><v>0.00</v></c>"
                "<c r=\"F3\" s=\"3\"><f>SUM(F2:F2)</f><v>0.00</v></c>"
                "<c r=\"G3\" s=\"3\"><f>SUM(G2:G2)</f><v>0.00</v></c></row>"
                "</sheetData></worksheet>");
  EXPECT_TRUE(contains(book.sheet2(), "<f>SUM(Transactions!F2:F2)</f>"));
  EXPECT_TRUE(contains(book.sheet2(), "<f>SUM(Transactions!E2:E2)</f>"));
}

TEST(XlsxExport, TransactionRows) {
  struct Case {
    std::string name;
    Transaction tx;
    std::string row;
  };
  // Amounts are cents. -1250 becomes Debit 12.50, Credit 0.00 and Net -12.50, and the balance
  // 98750 becomes 987.50. The J cell shows this row's 2 against the credit's 1.
  Transaction debit = make_transaction(-1250, 98750, 2);
  debit.payee = "AT&T <Business>";
  debit.fitid = "TV01";
  Transaction credit = make_transaction(1250);
  // The control bytes 0x01 and 0x0C must vanish from the cell text, leaving "Payroll".
  credit.description = std::string("Pay\x01roll\x0C");
  credit.fitid = "TV02";
  const Case cases[] = {
      {"debit with running balance", debit,
       "<row r=\"2\"><c r=\"A2\" s=\"0\" t=\"inlineStr\"><is><t>2026-01-05</t></is></c>"
       "<c r=\"B2\" s=\"0\" t=\"inlineStr\"><is><t>AT&amp;T &lt;Business&gt;</t></is></c>"
       "<c r=\"C2\" s=\"0\" t=\"inlineStr\"><is><t>Row</t></is></c>"
       "<c r=\"D2\" s=\"0\" t=\"inlineStr\"><is><t>Transactions</t></is></c>"
       "<c r=\"E2\" s=\"2\"><v>12.50</v></c><c r=\"F2\" s=\"2\"><v>0.00</v></c>"
       "<c r=\"G2\" s=\"2\"><v>-12.50</v></c><c r=\"H2\" s=\"2\"><v>987.50</v></c>"
       "<c r=\"I2\" s=\"0\" t=\"inlineStr\"><is><t>TV01</t></is></c>"
       "<c r=\"J2\" s=\"0\"><v>2</v></c></row>"},
      {"credit without running balance has no H cell", credit,
       "<row r=\"2\"><c r=\"A2\" s=\"0\" t=\"inlineStr\"><is><t>2026-01-05</t></is></c>"
       "<c r=\"B2\" s=\"0\" t=\"inlineStr\"><is><t>Row</t></is></c>"
       "<c r=\"C2\" s=\"0\" t=\"inlineStr\"><is><t>Payroll</t></is></c>"
       "<c r=\"D2\" s=\"0\" t=\"inlineStr\"><is><t>Transactions</t></is></c>"
       "<c r=\"E2\" s=\"2\"><v>0.00</v></c><c r=\"F2\" s=\"2\"><v>12.50</v></c>"
       "<c r=\"G2\" s=\"2\"><v>12.50</v></c>"
       "<c r=\"I2\" s=\"0\" t=\"inlineStr\"><is><t>TV02</t></is></c>"
       "<c r=\"J2\" s=\"0\"><v>1</v></c></row>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sheet = open(statement_with({c.tx})).sheet1();
    // With a single transaction, row 3 is the TOTAL row, so this slice is exactly the
    // transaction's row.
    const std::size_t at = sheet.find("<row r=\"2\">");
    const std::size_t end = sheet.find("<row r=\"3\">");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(sheet.substr(at, end - at), c.row);
  }
}

TEST(XlsxExport, TwentyFiveRowsTotalInRowTwentySeven) {
  std::vector<Transaction> transactions;
  // Thirteen even indices add 1000 cents each, 130.00 in credits. Twelve odd indices take 400
  // each, 48.00 in debits. The net is 82.00, and the data fills rows 2 to 26.
  for (int i = 0; i < 25; ++i)
    transactions.push_back(make_transaction(i % 2 == 0 ? 1000 : -400));
  const Workbook book = open(statement_with(std::move(transactions)));
  EXPECT_TRUE(contains(book.sheet1(), "<row r=\"26\">"));
  EXPECT_TRUE(
      contains(book.sheet1(),
               "<row r=\"27\"><c r=\"A27\" s=\"1\" t=\"inlineStr\"><is><t>TOTAL</t></is></c>"
               "<c r=\"E27\" s=\"3\"><f>SUM(E2:E26)</f><v>48.00</v></c>"
               "<c r=\"F27\" s=\"3\"><f>SUM(F2:F26)</f><v>130.00</v></c>"
               "<c r=\"G27\" s=\"3\"><f>SUM(G2:G26)</f><v>82.00</v></c></row>"));
  EXPECT_TRUE(contains(book.sheet2(), "<f>SUM(Transactions!F2:F26)</f><v>130.00</v>"));
  EXPECT_TRUE(contains(book.sheet2(), "<f>SUM(Transactions!E2:E26)</f><v>48.00</v>"));
}

TEST(XlsxExport, ReconciliationSheetOfABalancedStatement) {
  // Beginning 1000.00 plus credits 50.00 minus debits 12.50 gives 1037.50. This equals the ending
  // balance of 103750 cents, so B14 caches 0.00 and B15 caches RECONCILED.
  StatementResult s = statement_with({make_transaction(-1250, 98750), make_transaction(5000)});
  s.metadata.file_name = "AT&T jan.pdf";
  s.metadata.account_label = "Business Checking";
  s.metadata.period_start = "2024-01-01";
  s.metadata.period_end = "2024-01-31";
  s.metadata.beginning_balance_cents = 100000;
  s.metadata.ending_balance_cents = 103750;
  s.reconciliation.reconciled = false;  // stale: the workbook recomputes
  const std::string sheet = open(s).sheet2();
  constexpr std::string_view kCols =
      "<cols><col min=\"1\" max=\"1\" width=\"34\" customWidth=\"1\"/><col min=\"2\" max=\"2\" "
      "width=\"24\" customWidth=\"1\"/><col min=\"3\" max=\"3\" width=\"42\" "
      "customWidth=\"1\"/></cols>";
  const std::string expected =
      std::string(kSheetStart) + std::string(kCols) + "<sheetData>" +
      "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Tallyvale Audit "
      "Reconciliation</t></is></c><c r=\"B1\" s=\"1\" "
      "t=\"inlineStr\"><is><t>Chase</t></is></c></row>"
      "<row r=\"2\"><c r=\"A2\" s=\"1\" t=\"inlineStr\"><is><t>Source File</t></is></c>"
      "<c r=\"B2\" s=\"0\" t=\"inlineStr\"><is><t>AT&amp;T jan.pdf</t></is></c></row>"
      "<row r=\"3\"><c r=\"A3\" s=\"1\" t=\"inlineStr\"><is><t>Account</t></is></c>"
      "<c r=\"B3\" s=\"0\" t=\"inlineStr\"><is><t>Business Checking (****4821)</t></is></c></row>"
      "<row r=\"4\"><c r=\"A4\" s=\"1\" t=\"inlineStr\"><is><t>Statement Period</t></is></c>"
      "<c r=\"B4\" s=\"0\" t=\"inlineStr\"><is><t>2024-01-01 to 2024-01-31</t></is></c></row>"
      "<row r=\"7\"><c r=\"A7\" s=\"1\" t=\"inlineStr\"><is><t>Metric</t></is></c>"
      "<c r=\"B7\" s=\"1\" t=\"inlineStr\"><is><t>Amount</t></is></c>"
      "<c r=\"C7\" s=\"1\" t=\"inlineStr\"><is><t>Formula / Audit Basis</t></is></c></row>"
      "<row r=\"8\"><c r=\"A8\" s=\"0\" t=\"inlineStr\"><is><t>Beginning Balance</t></is></c>"
      "<c r=\"B8\" s=\"2\"><v>1000.00</v></c>"
      "<c r=\"C8\" s=\"0\" t=\"inlineStr\"><is><t>Statement Header</t></is></c></row>"
      "<row r=\"9\"><c r=\"A9\" s=\"0\" t=\"inlineStr\"><is><t>Total Credits (+)</t></is></c>"
      "<c r=\"B9\" s=\"2\"><f>SUM(Transactions!F2:F3)</f><v>50.00</v></c>"
      "<c r=\"C9\" s=\"0\" t=\"inlineStr\"><is><t>=SUM(Transactions!F2:F3)</t></is></c></row>"
      "<row r=\"10\"><c r=\"A10\" s=\"0\" t=\"inlineStr\"><is><t>Total Debits (-)</t></is></c>"
      "<c r=\"B10\" s=\"2\"><f>SUM(Transactions!E2:E3)</f><v>12.50</v></c>"
      "<c r=\"C10\" s=\"0\" t=\"inlineStr\"><is><t>=SUM(Transactions!E2:E3)</t></is></c></row>"
      "<row r=\"11\"><c r=\"A11\" s=\"0\" t=\"inlineStr\"><is><t>Net Change</t></is></c>"
      "<c r=\"B11\" s=\"2\"><f>B9-B10</f><v>37.50</v></c>"
      "<c r=\"C11\" s=\"0\" t=\"inlineStr\"><is><t>=B9-B10</t></is></c></row>"
      "<row r=\"12\"><c r=\"A12\" s=\"1\" t=\"inlineStr\"><is><t>Computed Ending "
      "Balance</t></is></c>"
      "<c r=\"B12\" s=\"3\"><f>B8+B9-B10</f><v>1037.50</v></c>"
      "<c r=\"C12\" s=\"0\" t=\"inlineStr\"><is><t>=B8+B9-B10</t></is></c></row>"
      "<row r=\"13\"><c r=\"A13\" s=\"1\" t=\"inlineStr\"><is><t>Statement Ending "
      "Balance</t></is></c><c r=\"B13\" s=\"3\"><v>1037.50</v></c>"
      "<c r=\"C13\" s=\"0\" t=\"inlineStr\"><is><t>Statement Header</t></is></c></row>"
      "<row r=\"14\"><c r=\"A14\" s=\"1\" t=\"inlineStr\"><is><t>Discrepancy "
      "(Variance)</t></is></c>"
      "<c r=\"B14\" s=\"3\"><f>B12-B13</f><v>0.00</v></c>"
      "<c r=\"C14\" s=\"0\" t=\"inlineStr\"><is><t>=B12-B13</t></is></c></row>"
      "<row r=\"15\"><c r=\"A15\" s=\"1\" t=\"inlineStr\"><is><t>Reconciliation Status</t></is></c>"
      "<c r=\"B15\" s=\"1\" t=\"str\"><f>IF(ROUND(B14,2)=0,&quot;RECONCILED&quot;,&quot;"
      "DISCREPANCY&quot;)</f><v>RECONCILED</v></c>"
      "<c r=\"C15\" s=\"0\" t=\"inlineStr\"><is><t>RECONCILED \u00b7 $1,000.00 + $50.00 \u2212 "
      "$12.50 = $1,037.50 ($0.00 variance)</t></is></c></row>"
      "</sheetData></worksheet>";
  EXPECT_EQ(sheet, expected);
}

TEST(XlsxExport, StatusWordFollowsTheRecomputedReconciliation) {
  struct Case {
    std::string name;
    std::optional<int64_t> ending;
    std::optional<int64_t> running;
    std::string b4;
    std::string word;
    std::string b14;
  };
  // The period start is unset, so B4 prints N/A before the end date. The cached word follows the
  // engine's own check, not only B14. A missing ending balance, or a first running balance one
  // cent off from 100000-1250=98750, gives DISCREPANCY while B14 still caches 0.00. Only an ending
  // balance of 103700 moves B14, to 1037.50-1037.00=0.50.
  const Case cases[] = {
      {"reconciled", 103750, 98750, "N/A to 2024-01-31", "RECONCILED", "0.00"},
      {"no ending balance: B14 is zero but not reconciled", std::nullopt, 98750,
       "N/A to 2024-01-31", "DISCREPANCY", "0.00"},
      {"running balance off by a cent", 103750, 98751, "N/A to 2024-01-31", "DISCREPANCY", "0.00"},
      {"ending balance off", 103700, 98750, "N/A to 2024-01-31", "DISCREPANCY", "0.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatementResult s =
        statement_with({make_transaction(-1250, c.running), make_transaction(5000)});
    s.metadata.period_end = "2024-01-31";
    s.metadata.beginning_balance_cents = 100000;
    s.metadata.ending_balance_cents = c.ending;
    const std::string sheet = open(s).sheet2();
    EXPECT_TRUE(contains(sheet, "<t>" + c.b4 + "</t>"));
    EXPECT_TRUE(contains(sheet, "&quot;DISCREPANCY&quot;)</f><v>" + c.word + "</v></c>"));
    EXPECT_TRUE(contains(sheet, "<f>B12-B13</f><v>" + c.b14 + "</v>"));
  }
}

TEST(XlsxExport, ExtremeAmountsDoNotOverflow) {
  // INT64_MIN cents has a magnitude one past INT64_MAX. The debit cell and its sum must still show
  // the positive 92233720368547758.08, and the net the negative one.
  const Workbook book = open(statement_with({make_transaction(INT64_MIN)}));
  EXPECT_TRUE(contains(book.sheet1(), "<c r=\"E2\" s=\"2\"><v>92233720368547758.08</v></c>"));
  EXPECT_TRUE(contains(book.sheet1(), "<f>SUM(E2:E2)</f><v>92233720368547758.08</v>"));
  EXPECT_TRUE(contains(book.sheet1(), "<f>SUM(G2:G2)</f><v>-92233720368547758.08</v>"));
}

TEST(XlsxExport, SameStatementGivesTheSameBytes) {
  StatementResult s = statement_with({make_transaction(-1250, 98750), make_transaction(5000)});
  // Non-ASCII letters and XML-special characters still must not make two exports differ.
  s.transactions[0].description = "Z\u00fcrich caf\u00e9 & <bar>";
  EXPECT_EQ(export_audit_xlsx(s).bytes, export_audit_xlsx(s).bytes);
}

}  // namespace
}  // namespace tallyvale
