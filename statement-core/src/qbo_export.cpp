// The QuickBooks Web Connect export: an OFX 2.2 document with one statement response, of a bank
// account or of a credit card.
#include "tallyvale/qbo_export.h"

#include <optional>
#include <string_view>

#include "tallyvale/date.h"
#include "tallyvale/export_fields.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

// Fallbacks of a fixed year, so the file does not depend on when it was written.
constexpr std::string_view kDefaultPeriodStart = "20260101120000";
// period_end, and this fallback with it, also fills DTSERVER, DTASOF and the posting date of any
// row whose date does not parse.
constexpr std::string_view kDefaultPeriodEnd = "20261231120000";

// NAME and MEMO are cut to these many characters with text::first_chars.
constexpr std::size_t kNameChars = 32;
constexpr std::size_t kMemoChars = 255;

// An unparseable date gives nullopt, so each caller falls back to a period value.
std::optional<std::string> ofx_datetime_of(std::string_view date_text) {
  const std::optional<CalendarDate> date = parse_date(date_text);
  if (!date) return std::nullopt;
  return ofx_datetime(date->year(), date->month(), date->day());
}

// A stored but unparseable period falls back just as a missing one does.
std::string period_value(const std::optional<std::string>& stored, std::string_view fallback) {
  if (stored) {
    if (std::optional<std::string> value = ofx_datetime_of(*stored)) return *value;
  }
  return std::string(fallback);
}

// Pads with zeros and never truncates: a value of 7 at width 2 gives "07", and 12345 at width 4
// stays "12345".
void append_padded(std::string& out, uint32_t value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

// One line: indentation, <TAG>, the already escaped value, </TAG>, LF.
void append_element(std::string& out, std::size_t indent, std::string_view tag,
                    std::string_view value) {
  out.append(indent, ' ');
  out += '<';
  out += tag;
  out += '>';
  out += value;
  out += "</";
  out += tag;
  out += ">\n";
}

// Same layout as append_element, but the value goes through append_xml_escaped. It serves free
// text from the statement; append_element takes only values built in this file.
void append_escaped_element(std::string& out, std::size_t indent, std::string_view tag,
                            std::string_view value) {
  out.append(indent, ' ');
  out += '<';
  out += tag;
  out += '>';
  append_xml_escaped(out, value, XmlQuotes::kKeep);
  out += "</";
  out += tag;
  out += ">\n";
}

// The aggregates that name the kind of account; the transaction list and balance inside are the
// same for both, amounts in the holder's terms (a card's charge and the balance owed negative).
struct StatementForm {
  std::string_view message_set;
  std::string_view transaction_response;
  std::string_view statement_response;
};

// export_qbo picks one of these by statement_type; everything between the opening and closing tags
// is shared.
constexpr StatementForm kBankForm{"BANKMSGSRSV1", "STMTTRNRS", "STMTRS"};
constexpr StatementForm kCardForm{"CREDITCARDMSGSRSV1", "CCSTMTTRNRS", "CCSTMTRS"};

// One line holding only an opening (or closing) tag.
void append_tag_line(std::string& out, std::size_t indent, std::string_view opener,
                     std::string_view tag) {
  out.append(indent, ' ');
  out += opener;
  out += tag;
  out += ">\n";
}

void append_open(std::string& out, std::size_t indent, std::string_view tag) {
  append_tag_line(out, indent, "<", tag);
}

void append_close(std::string& out, std::size_t indent, std::string_view tag) {
  append_tag_line(out, indent, "</", tag);
}

// A card account is named by its number alone: OFX gives it no bank id and no account type.
void append_account(std::string& out, const StatementMetadata& meta) {
  if (meta.statement_type == StatementType::kCreditCard) {
    out += "        <CCACCTFROM>\n";
    append_escaped_element(out, 10, "ACCTID", meta.account_last4);
    out += "        </CCACCTFROM>\n";
    return;
  }
  // The match ignores case, so a label holding "Savings" gives SAVINGS; any other label, an empty
  // one included, gives CHECKING.
  const bool savings =
      text::find_ignore_case(meta.account_label, "savings") != std::string_view::npos;
  out +=
      "        <BANKACCTFROM>\n"
      "          <BANKID>021000021</BANKID>\n";
  append_escaped_element(out, 10, "ACCTID", meta.account_last4);
  append_element(out, 10, "ACCTTYPE", savings ? "SAVINGS" : "CHECKING");
  out += "        </BANKACCTFROM>\n";
}

// A check number wins over the sign, and an amount of zero is a CREDIT.
std::string_view transaction_type(const Transaction& tx) {
  if (tx.check_number) return "CHECK";
  return tx.amount_cents < 0 ? "DEBIT" : "CREDIT";
}

void append_transaction(std::string& out, const Transaction& tx, std::string_view period_end) {
  out += "          <STMTTRN>\n";
  append_element(out, 12, "TRNTYPE", transaction_type(tx));
  const std::optional<std::string> posted = ofx_datetime_of(tx.date);
  // A row date that does not parse is posted at the period end instead of leaving DTPOSTED empty.
  append_element(out, 12, "DTPOSTED", posted ? std::string_view(*posted) : period_end);
  out += "            <TRNAMT>";
  append_cents(out, tx.amount_cents);
  out += "</TRNAMT>\n";
  append_escaped_element(out, 12, "FITID", tx.fitid);
  if (tx.check_number) append_escaped_element(out, 12, "CHECKNUM", *tx.check_number);
  // Cut before escaping: the limits count characters of the value, not of its markup.
  append_escaped_element(out, 12, "NAME", text::first_chars(tx.payee, kNameChars));
  append_escaped_element(out, 12, "MEMO", text::first_chars(tx.description, kMemoChars));
  out += "          </STMTTRN>\n";
}

}  // namespace

// The time part is always 120000; year 7, month 3, day 9 give "00070309120000".
std::string ofx_datetime(int32_t year, uint32_t month, uint32_t day) {
  std::string out;
  out.reserve(14);
  append_padded(out, static_cast<uint32_t>(year), 4);
  append_padded(out, month, 2);
  append_padded(out, day, 2);
  out += "120000";
  return out;
}

// Writes the header and sign-on, then opens the message set, the transaction response and the
// statement response. Next come the currency, account, transaction list and ledger balance, and
// the three tags are closed in reverse order. Every date value is derived from the statement, so
// the same input always yields the same bytes.
ExportResult export_qbo(const StatementResult& statement) {
  const StatementMetadata& meta = statement.metadata;
  const std::string period_start = period_value(meta.period_start, kDefaultPeriodStart);
  const std::string period_end = period_value(meta.period_end, kDefaultPeriodEnd);
  const StatementForm& form =
      meta.statement_type == StatementType::kCreditCard ? kCardForm : kBankForm;

  std::string out;
  // Only a capacity hint: 1200 bytes of framing plus 320 per row, and the string grows past it if
  // needed.
  out.reserve(1200 + statement.transactions.size() * 320);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<?OFX OFXHEADER=\"200\" VERSION=\"220\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
      "NEWFILEUID=\"NONE\"?>\n"
      "<OFX>\n"
      "  <SIGNONMSGSRSV1>\n"
      "    <SONRS>\n"
      "      <STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n";
  // The server time is the period end, not the clock, so the output does not depend on when it was
  // written.
  append_element(out, 6, "DTSERVER", period_end);
  out +=
      "      <LANGUAGE>ENG</LANGUAGE>\n"
      "      <FI><ORG>Tallyvale</ORG><FID>2430</FID></FI>\n"
      "      <INTU.BID>2430</INTU.BID>\n"
      "    </SONRS>\n"
      "  </SIGNONMSGSRSV1>\n";
  append_open(out, 2, form.message_set);
  append_open(out, 4, form.transaction_response);
  out +=
      "      <TRNUID>1</TRNUID>\n"
      "      <STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n";
  append_open(out, 6, form.statement_response);
  append_escaped_element(out, 8, "CURDEF", meta.currency);
  append_account(out, meta);
  out += "        <BANKTRANLIST>\n";
  append_element(out, 10, "DTSTART", period_start);
  append_element(out, 10, "DTEND", period_end);
  for (const Transaction& tx : statement.transactions)
    append_transaction(out, tx, period_end);
  out +=
      "        </BANKTRANLIST>\n"
      "        <LEDGERBAL>\n"
      "          <BALAMT>";
  // The ledger balance is the reconciliation's ending balance, not the raw metadata value.
  append_cents(out, statement.reconciliation.statement_ending_balance_cents);
  out += "</BALAMT>\n";
  append_element(out, 10, "DTASOF", period_end);
  out += "        </LEDGERBAL>\n";
  append_close(out, 6, form.statement_response);
  append_close(out, 4, form.transaction_response);
  append_close(out, 2, form.message_set);
  out += "</OFX>\n";
  return make_export_result(statement, ExportFormat::kQbo, std::move(out));
}

}  // namespace tallyvale
