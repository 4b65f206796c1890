// The audit workbook: an XLSX package whose "Transactions" sheet lists every row with live SUM
// totals and whose "Reconciliation" sheet recomputes the reconciliation with formulas.
#include "tallyvale/xlsx_export.h"

#include <charconv>
#include <string>

#include "tallyvale/export_fields.h"
#include "tallyvale/reconcile.h"
#include "tallyvale/zip_writer.h"

namespace tallyvale {

namespace {

// These macros are joined by literal concatenation into the constexpr parts below, then undefined
// so they do not outlive this section.
#define TV_XML_DECLARATION "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
#define TV_SPREADSHEET_NS "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
#define TV_PACKAGE_RELS_NS "http://schemas.openxmlformats.org/package/2006/relationships"
#define TV_OFFICE_RELS "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

// Every part that export_audit_xlsx zips needs a Default or Override entry here; the two worksheet
// paths must match the names passed to zip.add.
constexpr std::string_view kContentTypes = TV_XML_DECLARATION
    "\n<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "\n  <Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "\n  <Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "\n  <Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "\n  <Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "\n  <Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "\n  <Override PartName=\"/xl/worksheets/sheet2.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "\n</Types>";

constexpr std::string_view kPackageRels =
    TV_XML_DECLARATION "\n<Relationships xmlns=\"" TV_PACKAGE_RELS_NS
                       "\">"
                       "\n  <Relationship Id=\"rId1\" Type=\"" TV_OFFICE_RELS
                       "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                       "\n</Relationships>";

// rId1 and rId2 resolve through kWorkbookRels to sheet1 and sheet2. The reconciliation formulas
// refer to the sheet by the name "Transactions", so renaming it breaks their SUM ranges.
constexpr std::string_view kWorkbook =
    TV_XML_DECLARATION "\n<workbook xmlns=\"" TV_SPREADSHEET_NS "\" xmlns:r=\"" TV_OFFICE_RELS
                       "\">"
                       "\n  <sheets>"
                       "\n    <sheet name=\"Transactions\" sheetId=\"1\" r:id=\"rId1\"/>"
                       "\n    <sheet name=\"Reconciliation\" sheetId=\"2\" r:id=\"rId2\"/>"
                       "\n  </sheets>"
                       "\n</workbook>";

constexpr std::string_view kWorkbookRels =
    TV_XML_DECLARATION "\n<Relationships xmlns=\"" TV_PACKAGE_RELS_NS
                       "\">"
                       "\n  <Relationship Id=\"rId1\" Type=\"" TV_OFFICE_RELS
                       "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                       "\n  <Relationship Id=\"rId2\" Type=\"" TV_OFFICE_RELS
                       "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                       "\n  <Relationship Id=\"rId3\" Type=\"" TV_OFFICE_RELS
                       "/styles\" Target=\"styles.xml\"/>"
                       "\n</Relationships>";

// The order of cellXfs defines the Style values: 0 plain, 1 bold, 2 number, 3 bold number. Number
// format 4 is the built-in two-decimal format with thousands separators.
constexpr std::string_view kStyles = TV_XML_DECLARATION
    "\n<styleSheet xmlns=\"" TV_SPREADSHEET_NS
    "\">"
    "\n  <fonts count=\"2\">"
    "\n    <font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "\n    <font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "\n  </fonts>"
    "\n  <fills count=\"2\">"
    "\n    <fill><patternFill patternType=\"none\"/></fill>"
    "\n    <fill><patternFill patternType=\"gray125\"/></fill>"
    "\n  </fills>"
    "\n  <borders count=\"1\">"
    "\n    <border><left/><right/><top/><bottom/><diagonal/></border>"
    "\n  </borders>"
    "\n  <cellStyleXfs count=\"1\">"
    "\n    <xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "\n  </cellStyleXfs>"
    "\n  <cellXfs count=\"4\">"
    "\n    <xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "\n    <xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "\n    <xf numFmtId=\"4\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "\n    <xf numFmtId=\"4\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" "
    "applyNumberFormat=\"1\"/>"
    "\n  </cellXfs>"
    "\n</styleSheet>";

constexpr std::string_view kSheetStart =
    TV_XML_DECLARATION "<worksheet xmlns=\"" TV_SPREADSHEET_NS "\">";
// Closes the sheetData element that the SheetWriter constructor opens.
constexpr std::string_view kSheetEnd = "</sheetData></worksheet>";

#undef TV_XML_DECLARATION
#undef TV_SPREADSHEET_NS
#undef TV_PACKAGE_RELS_NS
#undef TV_OFFICE_RELS

// Cell formats of styles.xml by index.
enum Style : char { kPlain = '0', kBold = '1', kNumber = '2', kBoldNumber = '3' };

// An inclusive 1-based column range sharing one width; {5, 8, 16} sets E through H to 16.
struct ColumnGroup {
  int first;
  int last;
  int width;
};

constexpr ColumnGroup kTransactionColumns[] = {{1, 1, 13}, {2, 2, 26}, {3, 3, 46}, {4, 4, 24},
                                               {5, 8, 16}, {9, 9, 24}, {10, 10, 8}};
constexpr ColumnGroup kReconciliationColumns[] = {{1, 1, 34}, {2, 2, 24}, {3, 3, 42}};

// 24 bytes hold the 20 digits of the largest uint64_t.
void append_decimal(std::string& out, uint64_t value) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;  // 20 digits always fit
  out.append(digits, end);
}

// One worksheet as a single line of XML, built cell by cell in one growing buffer.
class SheetWriter {
 public:
  // Cell methods must be called between begin_row and end_row, because each cell reference uses
  // the row of the latest begin_row. A column is a single letter, so only A to Z can be written.
  // finish can be called only on an rvalue, consuming the writer.
  template <std::size_t N>
  SheetWriter(const ColumnGroup (&columns)[N], std::size_t reserve) {
    out_.reserve(reserve);
    out_ += kSheetStart;
    out_ += "<cols>";
    for (const ColumnGroup& group : columns) {
      out_ += "<col min=\"" + std::to_string(group.first) + "\" max=\"" +
              std::to_string(group.last) + "\" width=\"" + std::to_string(group.width) +
              "\" customWidth=\"1\"/>";
    }
    out_ += "</cols><sheetData>";
  }

  void begin_row(uint64_t row) {
    row_ = row;
    out_ += "<row r=\"";
    append_decimal(out_, row);
    out_ += "\">";
  }
  void end_row() { out_ += "</row>"; }

  void text(char column, Style style, std::string_view value) {
    open_cell(column, style);
    out_ += "\" t=\"inlineStr\"><is><t>";
    // Text and formulas are XML-escaped. Numbers are appended raw, so number() must receive
    // numeric text only.
    append_xml_escaped(out_, value);
    out_ += "</t></is></c>";
  }

  // `number` is already numeric text (format_cents or a decimal integer).
  void number(char column, Style style, std::string_view number) {
    open_cell(column, style);
    out_ += "\"><v>";
    out_ += number;
    out_ += "</v></c>";
  }

  // The cached value is written as the cell's stored result, shown by readers that do not
  // recalculate.
  void formula(char column, Style style, std::string_view formula, std::string_view cached) {
    open_cell(column, style);
    out_ += "\"><f>";
    append_xml_escaped(out_, formula);
    out_ += "</f><v>";
    out_ += cached;
    out_ += "</v></c>";
  }

  void text_formula(char column, Style style, std::string_view formula, std::string_view cached) {
    open_cell(column, style);
    // t="str" marks the cached result of the formula as text rather than a number.
    out_ += "\" t=\"str\"><f>";
    append_xml_escaped(out_, formula);
    out_ += "</f><v>";
    append_xml_escaped(out_, cached);
    out_ += "</v></c>";
  }

  std::string finish() && {
    out_ += kSheetEnd;
    return std::move(out_);
  }

 private:
  // Leaves the style attribute's quote open; each caller closes it, adding its own type attribute
  // where needed.
  void open_cell(char column, Style style) {
    out_ += "<c r=\"";
    out_ += column;
    append_decimal(out_, row_);
    out_ += "\" s=\"";
    out_ += static_cast<char>(style);
  }

  std::string out_;
  uint64_t row_ = 0;
};

// Numeric texts reused for the cells of one row, so a row costs no allocation of its own.
struct Scratch {
  std::string number;
  // Every view returned points into the one number buffer and is overwritten by the next call, so
  // each must be consumed by the sheet before another is requested.
  std::string_view cents(int64_t value) {
    number.clear();
    append_cents(number, value);
    return number;
  }
  std::string_view negated_cents(int64_t value) {
    number.clear();
    append_negated_cents(number, value);
    return number;
  }
  std::string_view unsigned_cents(uint64_t value) {
    number.clear();
    append_unsigned_cents(number, value);
    return number;
  }
  std::string_view decimal(uint64_t value) {
    number.clear();
    append_decimal(number, value);
    return number;
  }
};

// Row 1 holds the headings, transactions fill rows 2 to n+1, and the totals sit at last_row+1.
// With 3 transactions last_row is 4, so row 5 holds SUM(E2:E4). With none, last_row is 2 and the
// totals in row 3 sum the empty row 2.
std::string transactions_sheet(const std::vector<Transaction>& transactions, uint64_t last_row) {
  // A growth estimate per row; the buffer still grows if rows are longer.
  SheetWriter sheet(kTransactionColumns, 2048 + transactions.size() * 700);
  sheet.begin_row(1);
  constexpr std::string_view kHeaders[] = {"Date",  "Payee",  "Description", "Section",
                                           "Debit", "Credit", "Net Amount",  "Running Balance",
                                           "FITID", "Page"};
  char column = 'A';
  for (std::string_view header : kHeaders)
    sheet.text(column++, kBold, header);
  sheet.end_row();

  // Debits and credits summed as unsigned magnitudes: hostile amounts wrap instead of overflowing.
  uint64_t debits = 0;
  uint64_t credits = 0;
  Scratch scratch;
  uint64_t row = 1;
  for (const Transaction& tx : transactions) {
    sheet.begin_row(++row);
    sheet.text('A', kPlain, tx.date);
    sheet.text('B', kPlain, tx.payee);
    sheet.text('C', kPlain, tx.description);
    sheet.text('D', kPlain, tx.section);
    // A zero amount counts as a credit. E holds a debit's magnitude and F a credit's, while G
    // keeps the signed amount.
    const bool debit = tx.amount_cents < 0;
    sheet.number('E', kNumber, debit ? scratch.negated_cents(tx.amount_cents) : "0.00");
    sheet.number('F', kNumber, debit ? "0.00" : scratch.cents(tx.amount_cents));
    sheet.number('G', kNumber, scratch.cents(tx.amount_cents));
    // Without a printed balance the H cell is left out entirely, not written as zero.
    if (tx.running_balance_cents) {
      sheet.number('H', kNumber, scratch.cents(*tx.running_balance_cents));
    }
    sheet.text('I', kPlain, tx.fitid);
    sheet.number('J', kPlain, scratch.decimal(tx.page));
    sheet.end_row();
    if (debit) {
      // Subtracting from zero in unsigned arithmetic gives the magnitude, so -1234 adds 1234, and
      // INT64_MIN does not overflow.
      debits += uint64_t{0} - static_cast<uint64_t>(tx.amount_cents);
    } else {
      credits += static_cast<uint64_t>(tx.amount_cents);
    }
  }

  const std::string last = std::to_string(last_row);
  sheet.begin_row(last_row + 1);
  sheet.text('A', kBold, "TOTAL");
  // The cached totals are built from the same magnitudes the rows show, so a reader without
  // recalculation sees values equal to the SUMs.
  sheet.formula('E', kBoldNumber, "SUM(E2:E" + last + ")", scratch.unsigned_cents(debits));
  sheet.formula('F', kBoldNumber, "SUM(F2:F" + last + ")", scratch.unsigned_cents(credits));
  sheet.formula('G', kBoldNumber, "SUM(G2:G" + last + ")",
                scratch.cents(static_cast<int64_t>(credits - debits)));
  sheet.end_row();
  return std::move(sheet).finish();
}

// Rows 1 to 4 hold the header fields, rows 5 and 6 stay empty, row 7 holds the headings, rows 8 to
// 14 hold the metrics and row 15 the status. The formulas name rows by fixed number, so the row
// numbers in rows and the B references must change together.
std::string reconciliation_sheet(const StatementMetadata& meta, const ReconciliationSummary& r,
                                 uint64_t last_row) {
  SheetWriter sheet(kReconciliationColumns, 4096);
  const auto label_row = [&sheet](uint64_t row, std::string_view label, Style value_style,
                                  std::string_view value) {
    sheet.begin_row(row);
    sheet.text('A', kBold, label);
    sheet.text('B', value_style, value);
    sheet.end_row();
  };
  label_row(1, "Tallyvale Audit Reconciliation", kBold, meta.bank_name);
  label_row(2, "Source File", kPlain, meta.file_name);
  label_row(3, "Account", kPlain, meta.account_label + " (****" + meta.account_last4 + ")");
  label_row(4, "Statement Period", kPlain,
            meta.period_start.value_or("N/A") + " to " + meta.period_end.value_or("N/A"));

  sheet.begin_row(7);
  sheet.text('A', kBold, "Metric");
  sheet.text('B', kBold, "Amount");
  sheet.text('C', kBold, "Formula / Audit Basis");
  sheet.end_row();

  const std::string last = std::to_string(last_row);
  // The same ranges as the totals row of the Transactions sheet: column F holds credits and column
  // E debits.
  const std::string credits = "SUM(Transactions!F2:F" + last + ")";
  const std::string debits = "SUM(Transactions!E2:E" + last + ")";
  Scratch scratch;
  struct FormulaRow {
    uint64_t row;
    std::string_view label;
    Style label_style;
    Style value_style;
    std::string_view formula;  // empty: a plain number from the statement header
    int64_t value;
  };
  // An empty formula marks a value taken from the statement header. Every cached value comes from
  // the recomputed summary.
  const FormulaRow rows[] = {
      {8, "Beginning Balance", kPlain, kNumber, "", r.beginning_balance_cents},
      {9, "Total Credits (+)", kPlain, kNumber, credits, r.total_credits_cents},
      {10, "Total Debits (-)", kPlain, kNumber, debits, r.total_debits_cents},
      {11, "Net Change", kPlain, kNumber, "B9-B10", r.net_change_cents},
      {12, "Computed Ending Balance", kBold, kBoldNumber, "B8+B9-B10",
       r.computed_ending_balance_cents},
      {13, "Statement Ending Balance", kBold, kBoldNumber, "", r.statement_ending_balance_cents},
      {14, "Discrepancy (Variance)", kBold, kBoldNumber, "B12-B13", r.discrepancy_cents},
  };
  for (const FormulaRow& row : rows) {
    sheet.begin_row(row.row);
    sheet.text('A', row.label_style, row.label);
    if (row.formula.empty()) {
      sheet.number('B', row.value_style, scratch.cents(row.value));
      sheet.text('C', kPlain, "Statement Header");
    } else {
      sheet.formula('B', row.value_style, row.formula, scratch.cents(row.value));
      // Column C shows the formula as text with a leading "=" and is not evaluated.
      std::string basis = "=";
      basis += row.formula;
      sheet.text('C', kPlain, basis);
    }
    sheet.end_row();
  }

  sheet.begin_row(15);
  sheet.text('A', kBold, "Reconciliation Status");
  // The formula rounds the variance to cents; its cached text comes from r.reconciled rather than
  // from B14.
  sheet.text_formula('B', kBold, "IF(ROUND(B14,2)=0,\"RECONCILED\",\"DISCREPANCY\")",
                     r.reconciled ? "RECONCILED" : "DISCREPANCY");
  sheet.text('C', kPlain, r.status_message);
  sheet.end_row();
  return std::move(sheet).finish();
}

}  // namespace

// These parts are added to the package first, in this order. Their names must agree with the
// content types and both relationship parts.
const XlsxFixedPart kXlsxFixedParts[5] = {
    {"[Content_Types].xml", kContentTypes},
    {"_rels/.rels", kPackageRels},
    {"xl/workbook.xml", kWorkbook},
    {"xl/_rels/workbook.xml.rels", kWorkbookRels},
    {"xl/styles.xml", kStyles},
};

ExportBinaryResult export_audit_xlsx(const StatementResult& statement) {
  const StatementMetadata& meta = statement.metadata;
  // Reconciliation is recomputed from the header balances and the rows, so the Reconciliation
  // sheet's cached values follow the same transactions that sheet1 lists.
  const ReconciliationSummary recomputed =
      reconcile(meta.beginning_balance_cents, meta.ending_balance_cents, statement.transactions);
  const uint64_t n = statement.transactions.size();
  // With no rows the ranges still name row 2, the empty first data row.
  const uint64_t last_row = n > 0 ? n + 1 : 2;

  ZipWriter zip;
  for (const XlsxFixedPart& part : kXlsxFixedParts)
    zip.add(part.name, part.text);
  // These paths must match the targets in kWorkbookRels and the overrides in kContentTypes.
  zip.add("xl/worksheets/sheet1.xml", transactions_sheet(statement.transactions, last_row));
  zip.add("xl/worksheets/sheet2.xml", reconciliation_sheet(meta, recomputed, last_row));
  // Every transaction is written, so the exported and total counts are both n.
  return ExportBinaryResult{
      .bytes = zip.finish(),
      .filename = export_file_name(meta.file_name, ExportFormat::kAuditXlsx),
      .mime_type = std::string(export_mime_type(ExportFormat::kAuditXlsx)),
      .exported_count = n,
      .total_count = n,
  };
}

}  // namespace tallyvale
