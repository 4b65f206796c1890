// The generic CSV export (byte order mark, fourteen columns) and Xero's bank-statement CSV.
#include "tallyvale/csv_export.h"

#include "tallyvale/export_fields.h"

namespace tallyvale {

namespace {

// The standard export writes these bytes once, ahead of the header. The Xero export never writes
// them.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The fourteen header names must match the thirteen commas written per row in the loop below, in
// the same order. Adding or moving a column means changing both places together.
constexpr std::string_view kStandardHeader =
    "Date,Payee,Description,Section,Type,Debit,Credit,Amount,Running Balance,Check Number,"
    "Reference,FITID,Page,Source File\r\n";
constexpr std::string_view kXeroHeader =
    "*Date,*Amount,Payee,Description,Reference,Check Number\r\n";

// Every optional column is text: check number, reference and source file.
void append_optional_field(std::string& out, const std::optional<std::string>& value) {
  if (value) append_csv_text_field(out, *value);
}

}  // namespace

ExportResult export_standard_csv(const StatementResult& statement) {
  std::string out;
  // The 160 bytes per row is only a capacity guess. Longer rows just make the string grow.
  out.reserve(kByteOrderMark.size() + kStandardHeader.size() + statement.transactions.size() * 160);
  out += kByteOrderMark;
  out += kStandardHeader;
  for (const Transaction& tx : statement.transactions) {
    // Only a negative amount counts as a debit, so a zero amount is labelled CREDIT and fills the
    // Credit column.
    const bool debit = tx.amount_cents < 0;
    append_csv_field(out, tx.date);
    out += ',';
    append_csv_text_field(out, tx.payee);
    out += ',';
    append_csv_text_field(out, tx.description);
    out += ',';
    append_csv_text_field(out, tx.section);
    // Exactly one of the Debit and Credit cells is filled. For -1250 cents, the Debit cell gets
    // the amount with its sign flipped, the Credit cell stays empty, and the Amount cell keeps the
    // signed value.
    out += debit ? ",DEBIT," : ",CREDIT,";
    if (debit) append_negated_cents(out, tx.amount_cents);
    out += ',';
    if (!debit) append_cents(out, tx.amount_cents);
    out += ',';
    append_cents(out, tx.amount_cents);
    out += ',';
    // With no running balance the cell is left empty rather than written as zero.
    if (tx.running_balance_cents) append_cents(out, *tx.running_balance_cents);
    out += ',';
    append_optional_field(out, tx.check_number);
    out += ',';
    append_optional_field(out, tx.reference);
    out += ',';
    append_csv_text_field(out, tx.fitid);
    out += ',';
    // The page number is written as a bare integer and needs no quoting.
    out += std::to_string(tx.page);
    out += ',';
    append_optional_field(out, tx.source_file);
    out += "\r\n";
  }
  return make_export_result(statement, ExportFormat::kStandardCsv, std::move(out));
}

ExportResult export_xero_csv(const StatementResult& statement) {
  std::string out;
  // There is no byte order mark here; the output starts directly with the header.
  out.reserve(kXeroHeader.size() + statement.transactions.size() * 100);
  out += kXeroHeader;
  for (const Transaction& tx : statement.transactions) {
    append_csv_field(out, tx.date);
    out += ',';
    // Xero gets one signed amount column in place of the separate debit and credit columns.
    append_cents(out, tx.amount_cents);
    out += ',';
    append_csv_text_field(out, tx.payee);
    out += ',';
    append_csv_text_field(out, tx.description);
    out += ',';
    // Without a reference, the FITID fills the Reference column instead.
    append_csv_text_field(out, tx.reference ? *tx.reference : tx.fitid);
    out += ',';
    append_optional_field(out, tx.check_number);
    out += "\r\n";
  }
  return make_export_result(statement, ExportFormat::kXeroCsv, std::move(out));
}

}  // namespace tallyvale
