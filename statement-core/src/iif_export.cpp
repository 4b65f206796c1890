// The QuickBooks IIF export: tab-separated, one balanced TRNS/SPL pair per transaction; a card's
// account is declared a credit card account first, and its rows are card charges and refunds.
#include "tallyvale/iif_export.h"

#include <optional>

#include "tallyvale/date.h"
#include "tallyvale/export_fields.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

constexpr std::string_view kHeader =
    "!TRNS\tTRNSID\tTRNSTYPE\tDATE\tACCNT\tNAME\tCLASS\tAMOUNT\tDOCNUM\tMEMO\tCLEAR\r\n"
    "!SPL\tSPLID\tTRNSTYPE\tDATE\tACCNT\tNAME\tCLASS\tAMOUNT\tDOCNUM\tMEMO\tCLEAR\r\n"
    "!ENDTRNS\r\n";

// Declares the card's account before any row names it, so QuickBooks does not make it a bank
// account on import.
constexpr std::string_view kAccountListHeader = "!ACCNT\tNAME\tACCNTTYPE\r\n";

// The card's charge lowers what the holder has (a negative amount), as a check does a bank
// account's; a payment or a refund raises it.
std::string_view transaction_type(StatementType statement_type, bool debit) {
  if (statement_type == StatementType::kCreditCard) return debit ? "CREDIT CARD" : "CCARD REFUND";
  return debit ? "CHECK" : "DEPOSIT";
}

void append_two_digits(std::string& out, uint32_t value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// MM/DD/YYYY when the text is a date; otherwise the text itself, cleaned so that a tab or line
// break cannot split the row.
std::string iif_date(std::string_view date_text) {
  const std::optional<CalendarDate> date = parse_date(date_text);
  if (!date) return iif_field(date_text);
  std::string out;
  append_two_digits(out, date->month());
  out += '/';
  append_two_digits(out, date->day());
  out += '/';
  out += std::to_string(date->year());
  return out;
}

const std::string& document_number(const Transaction& tx) {
  if (tx.check_number) return *tx.check_number;
  if (tx.reference) return *tx.reference;
  return tx.fitid;
}

// A text cell: cleaned first, so a tab or CR trimmed off cannot hide a formula start behind it.
std::string iif_text(std::string_view text) {
  return spreadsheet_text(iif_field(text));
}

// One TRNS or SPL line; the two differ in the row kind, the account and the amount's sign.
struct Line {
  std::string_view kind;
  std::string_view account;
  bool negate;
};

}  // namespace

std::string iif_field(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return std::string(text::trim(out));
}

ExportResult export_iif(const StatementResult& statement) {
  const StatementMetadata& meta = statement.metadata;
  const std::string bank_account =
      spreadsheet_text(iif_field(meta.bank_name) + " (" + iif_field(meta.account_last4) + ")");

  std::string out;
  out.reserve(kAccountListHeader.size() + bank_account.size() + 16 + kHeader.size() +
              statement.transactions.size() * 300);
  if (meta.statement_type == StatementType::kCreditCard) {
    out += kAccountListHeader;
    out += "ACCNT\t";
    out += bank_account;
    out += "\tCCARD\r\n";
  }
  out += kHeader;
  std::size_t number = 0;
  for (const Transaction& tx : statement.transactions) {
    const std::string id = std::to_string(++number);
    const bool debit = tx.amount_cents < 0;
    const std::string_view type = transaction_type(meta.statement_type, debit);
    const std::string date = iif_date(tx.date);
    const std::string payee = iif_text(tx.payee);
    const std::string doc_number = iif_text(document_number(tx));
    const std::string memo = iif_text(tx.description);
    const Line lines[] = {
        {"TRNS", bank_account, false},
        {"SPL", debit ? "Uncategorized Expense" : "Uncategorized Income", true},
    };
    for (const Line& line : lines) {
      out += line.kind;
      out += '\t';
      out += id;
      out += '\t';
      out += type;
      out += '\t';
      out += date;
      out += '\t';
      out += line.account;
      out += '\t';
      out += payee;
      out += "\t\t";  // CLASS stays empty
      if (line.negate) {
        append_negated_cents(out, tx.amount_cents);
      } else {
        append_cents(out, tx.amount_cents);
      }
      out += '\t';
      out += doc_number;
      out += '\t';
      out += memo;
      out += "\tY\r\n";
    }
    out += "ENDTRNS\r\n";
  }
  return make_export_result(statement, ExportFormat::kIif, std::move(out));
}

}  // namespace tallyvale
