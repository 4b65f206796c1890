/*
 * Tests export_qbo, which turns a StatementResult into an OFX 2.2 XML document with a .qbo file
 * name, and ofx_datetime, which formats its dates. The document helper rebuilds the expected
 * bank-form text from header values and a ready-made run of transaction blocks. Tests either
 * compare a whole export against it or search for single tags. Cases cover the defaults of an
 * empty statement, header values taken from metadata, the account type chosen by label, date
 * fallbacks, the rendering and escaping of each transaction block, the credit-card form, and
 * quotes left unescaped.
 */
#include "tallyvale/qbo_export.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "statement_builder.h"

namespace tallyvale {
namespace {

using testing::make_transaction;

// Builds the expected bank-form document; dtserver fills both DTSERVER and DTASOF, matching the
// export, which dates both at the period end. blocks is inserted verbatim between DTEND and the
// closing BANKTRANLIST, so it must be the exact indented STMTTRN text, or empty for no
// transactions.
std::string document(std::string_view dtserver, std::string_view currency, std::string_view account,
                     std::string_view type, std::string_view start, std::string_view end,
                     std::string_view blocks, std::string_view balance) {
  std::string s;
  s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  s += "<?OFX OFXHEADER=\"200\" VERSION=\"220\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
       "NEWFILEUID=\"NONE\"?>\n";
  s += "<OFX>\n";
  s += "  <SIGNONMSGSRSV1>\n";
  s += "    <SONRS>\n";
  s += "      <STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n";
  s += "      <DTSERVER>" + std::string(dtserver) + "</DTSERVER>\n";
  s += "      <LANGUAGE>ENG</LANGUAGE>\n";
  s += "      <FI><ORG>Tallyvale</ORG><FID>2430</FID></FI>\n";
  s += "      <INTU.BID>2430</INTU.BID>\n";
  s += "    </SONRS>\n";
  s += "  </SIGNONMSGSRSV1>\n";
  s += "  <BANKMSGSRSV1>\n";
  s += "    <STMTTRNRS>\n";
  s += "      <TRNUID>1</TRNUID>\n";
  s += "      <STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n";
  s += "      <STMTRS>\n";
  s += "        <CURDEF>" + std::string(currency) + "</CURDEF>\n";
  s += "        <BANKACCTFROM>\n";
  s += "          <BANKID>021000021</BANKID>\n";
  s += "          <ACCTID>" + std::string(account) + "</ACCTID>\n";
  s += "          <ACCTTYPE>" + std::string(type) + "</ACCTTYPE>\n";
  s += "        </BANKACCTFROM>\n";
  s += "        <BANKTRANLIST>\n";
  s += "          <DTSTART>" + std::string(start) + "</DTSTART>\n";
  s += "          <DTEND>" + std::string(end) + "</DTEND>\n";
  // An empty blocks adds no line, which is what makes the empty document exactly 35 lines long.
  s += blocks;
  s += "        </BANKTRANLIST>\n";
  s += "        <LEDGERBAL>\n";
  s += "          <BALAMT>" + std::string(balance) + "</BALAMT>\n";
  s += "          <DTASOF>" + std::string(dtserver) + "</DTASOF>\n";
  s += "        </LEDGERBAL>\n";
  s += "      </STMTRS>\n";
  s += "    </STMTTRNRS>\n";
  s += "  </BANKMSGSRSV1>\n";
  s += "</OFX>\n";
  return s;
}

// With only a file name set, the export falls back to fixed noon dates 2026-01-01 and 2026-12-31,
// USD, account 0000, CHECKING and a 0.00 balance. The .pdf name becomes jan.qbo. The 35 lines are
// the two header lines plus one per appended element line, since the empty blocks adds none.
TEST(QboExport, EmptyStatementIsTheThirtyFiveLineDocument) {
  StatementResult s;
  s.metadata.file_name = "jan.pdf";
  const ExportResult r = export_qbo(s);
  EXPECT_EQ(r.content, document("20261231120000", "USD", "0000", "CHECKING", "20260101120000",
                                "20261231120000", "", "0.00"));
  EXPECT_EQ(std::count(r.content.begin(), r.content.end(), '\n'), 35);
  EXPECT_EQ(r.filename, "jan.qbo");
  EXPECT_EQ(r.mime_type, "application/vnd.intu.qbo");
  EXPECT_EQ(r.exported_count, 0u);
}

// Empty currency and account_last4 strings are written as empty tags, not replaced by the USD and
// 0000 defaults that appear when they are unset. -123456 cents prints as -1234.56, with no
// currency sign or thousands separator.
TEST(QboExport, HeaderValuesFromTheStatement) {
  StatementResult s;
  s.metadata.period_start = "2024-01-01";
  s.metadata.period_end = "2024-01-31";
  s.metadata.currency = "";
  s.metadata.account_last4 = "";
  s.metadata.account_label = "Business Savings";
  s.reconciliation.statement_ending_balance_cents = -123456;
  EXPECT_EQ(export_qbo(s).content, document("20240131120000", "", "", "SAVINGS", "20240101120000",
                                            "20240131120000", "", "-1234.56"));
}

TEST(QboExport, AccountTypeFollowsTheLabel) {
  struct Case {
    std::string label;
    std::string type;
  };
  // Only a label containing "savings", in any letter case, gives SAVINGS. "Saving" without the s,
  // a card label and an empty label all give CHECKING.
  const Case cases[] = {{"Business Savings", "SAVINGS"},
                        {"SAVINGS PLUS", "SAVINGS"},
                        {"Checking", "CHECKING"},
                        {"Credit Card", "CHECKING"},
                        {"", "CHECKING"},
                        {"Saving", "CHECKING"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StatementResult s;
    s.metadata.account_label = c.label;
    // find rather than a full comparison, because only the account-type tag is under test here.
    EXPECT_NE(export_qbo(s).content.find("<ACCTTYPE>" + c.type + "</ACCTTYPE>"), std::string::npos);
  }
}

TEST(QboExport, PeriodValuesFallBackToFixedDates) {
  struct Case {
    std::optional<std::string> start;
    std::optional<std::string> end;
    std::string dtstart;
    std::string dtend;
  };
  // Dates are read as ISO, as month-first slashes ("01/02/2024" is 2 January), or as a month name.
  // An impossible day (30 February) or unreadable text falls back to the fixed 2026 dates, as does
  // an absent value.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "20260101120000", "20261231120000"},
      {"2024-01-01", "2024-01-31", "20240101120000", "20240131120000"},
      {"01/02/2024", "Jan 31, 2024", "20240102120000", "20240131120000"},
      {"2024-02-30", "not a date", "20260101120000", "20261231120000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dtstart + " " + c.dtend);
    StatementResult s;
    s.metadata.period_start = c.start;
    s.metadata.period_end = c.end;
    const std::string content = export_qbo(s).content;
    EXPECT_NE(content.find("<DTSTART>" + c.dtstart + "</DTSTART>"), std::string::npos);
    EXPECT_NE(content.find("<DTEND>" + c.dtend + "</DTEND>"), std::string::npos);
    // DTSERVER and DTASOF follow whatever DTEND became, the fallback included.
    EXPECT_NE(content.find("<DTSERVER>" + c.dtend + "</DTSERVER>"), std::string::npos);
    EXPECT_NE(content.find("<DTASOF>" + c.dtend + "</DTASOF>"), std::string::npos);
  }
}

TEST(QboExport, TransactionBlocks) {
  struct Case {
    std::string name;
    Transaction tx;
    std::string block;
  };
  // The expected blocks show make_transaction's defaults: posted 2026-01-05, with Row as both
  // payee and description.
  Transaction debit = make_transaction(-4510);
  debit.fitid = "TV01";
  Transaction check = make_transaction(2500);
  check.check_number = "1042";
  check.fitid = "TV02";
  // An unreadable transaction date posts at the period end set for every case below (20240131),
  // not at the fixed 2026 fallback.
  check.date = "not a date";
  Transaction escaped = make_transaction(0);
  // The name keeps its first 32 characters, "AT&T <Business> Wireless Service", before &, < and >
  // are escaped. The longer entities therefore do not count against the limit.
  escaped.payee = "AT&T <Business> Wireless Services Inc.";  // 38 characters
  // \x01 and \x0C are dropped from the memo, leaving "Payroll & more".
  escaped.description = std::string("Pay\x01roll\x0C & more");
  escaped.fitid = "TV&3";
  Transaction long_text = make_transaction(1);
  // 34 characters cut to 32 keep the 31 a's and the '&', which is then escaped to &amp;.
  long_text.payee = std::string(31, 'a') + "&bc";
  // 254 d's plus two two-byte é make 256 characters (258 bytes). The memo limit of 255 characters
  // keeps one é whole, so the cut counts characters rather than bytes.
  long_text.description = std::string(254, 'd') + "\u00e9\u00e9";  // cut inside no character
  long_text.fitid = "TV04";
  // Expected type and amount: -4510 gives DEBIT and -45.10; a positive amount with a check number
  // gives CHECK, with CHECKNUM written after FITID; a zero amount gives CREDIT and 0.00.
  const Case cases[] = {
      {"debit", debit,
       "          <STMTTRN>\n"
       "            <TRNTYPE>DEBIT</TRNTYPE>\n"
       "            <DTPOSTED>20260105120000</DTPOSTED>\n"
       "            <TRNAMT>-45.10</TRNAMT>\n"
       "            <FITID>TV01</FITID>\n"
       "            <NAME>Row</NAME>\n"
       "            <MEMO>Row</MEMO>\n"
       "          </STMTTRN>\n"},
      {"positive check, unparsed date posted at the period end", check,
       "          <STMTTRN>\n"
       "            <TRNTYPE>CHECK</TRNTYPE>\n"
       "            <DTPOSTED>20240131120000</DTPOSTED>\n"
       "            <TRNAMT>25.00</TRNAMT>\n"
       "            <FITID>TV02</FITID>\n"
       "            <CHECKNUM>1042</CHECKNUM>\n"
       "            <NAME>Row</NAME>\n"
       "            <MEMO>Row</MEMO>\n"
       "          </STMTTRN>\n"},
      {"escaped, forbidden controls removed, name cut before escaping", escaped,
       "          <STMTTRN>\n"
       "            <TRNTYPE>CREDIT</TRNTYPE>\n"
       "            <DTPOSTED>20260105120000</DTPOSTED>\n"
       "            <TRNAMT>0.00</TRNAMT>\n"
       "            <FITID>TV&amp;3</FITID>\n"
       "            <NAME>AT&amp;T &lt;Business&gt; Wireless Service</NAME>\n"
       "            <MEMO>Payroll &amp; more</MEMO>\n"
       "          </STMTTRN>\n"},
      {"limits count characters", long_text,
       "          <STMTTRN>\n"
       "            <TRNTYPE>CREDIT</TRNTYPE>\n"
       "            <DTPOSTED>20260105120000</DTPOSTED>\n"
       "            <TRNAMT>0.01</TRNAMT>\n"
       "            <FITID>TV04</FITID>\n"
       "            <NAME>" +
           std::string(31, 'a') +
           "&amp;</NAME>\n"
           "            <MEMO>" +
           std::string(254, 'd') +
           "\u00e9</MEMO>\n"
           "          </STMTTRN>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatementResult s;
    s.metadata.period_end = "2024-01-31";
    s.transactions = {c.tx};
    const std::string content = export_qbo(s).content;
    // Slices from the first transaction block up to the closing BANKTRANLIST, so the comparison
    // covers exactly the rendered block. The assert stops substr from running on a missing block.
    const std::size_t at = content.find("          <STMTTRN>\n");
    const std::size_t end = content.find("        </BANKTRANLIST>\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(content.substr(at, end - at), c.block);
  }
}

// A card's statement in the holder's terms: the charge and the balance owed negative, the
// payment and the refund positive. OFX has a credit-card statement for it, whose account is
// named by its number alone, whatever the label says.
TEST(QboExport, CardStatementIsACreditCardStatementResponse) {
  StatementResult s;
  s.metadata.statement_type = StatementType::kCreditCard;
  s.metadata.account_label = "Savings Rewards Card";
  s.metadata.account_last4 = "9012";
  s.metadata.period_start = "2026-01-01";
  s.metadata.period_end = "2026-01-31";
  Transaction charge = make_transaction(-4510);
  charge.payee = "Hardware Store";
  charge.description = "HARDWARE STORE #12";
  charge.fitid = "TV01";
  Transaction payment = make_transaction(50000);
  payment.date = "2026-01-15";
  payment.payee = "Payment";
  payment.description = "PAYMENT - THANK YOU";
  payment.fitid = "TV02";
  Transaction refund = make_transaction(1200);
  refund.date = "2026-01-20";
  refund.payee = "Hardware Store";
  refund.description = "HARDWARE STORE RETURN";
  refund.fitid = "TV03";
  s.transactions = {charge, payment, refund};
  // The card holder owes $133.10; the balance keeps its negative sign as -133.10, just as the
  // charge keeps -45.10 and the payment and refund stay positive CREDITs.
  s.reconciliation.statement_ending_balance_cents = -13310;
  EXPECT_EQ(export_qbo(s).content,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<?OFX OFXHEADER=\"200\" VERSION=\"220\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" "
            "NEWFILEUID=\"NONE\"?>\n"
            "<OFX>\n"
            "  <SIGNONMSGSRSV1>\n"
            "    <SONRS>\n"
            "      <STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n"
            "      <DTSERVER>20260131120000</DTSERVER>\n"
            "      <LANGUAGE>ENG</LANGUAGE>\n"
            "      <FI><ORG>Tallyvale</ORG><FID>2430</FID></FI>\n"
            "      <INTU.BID>2430</INTU.BID>\n"
            "    </SONRS>\n"
            "  </SIGNONMSGSRSV1>\n"
            "  <CREDITCARDMSGSRSV1>\n"
            "    <CCSTMTTRNRS>\n"
            "      <TRNUID>1</TRNUID>\n"
            "      <STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>\n"
            "      <CCSTMTRS>\n"
            "        <CURDEF>USD</CURDEF>\n"
            "        <CCACCTFROM>\n"
            "          <ACCTID>9012</ACCTID>\n"
            "        </CCACCTFROM>\n"
            "        <BANKTRANLIST>\n"
            "          <DTSTART>20260101120000</DTSTART>\n"
            "          <DTEND>20260131120000</DTEND>\n"
            "          <STMTTRN>\n"
            "            <TRNTYPE>DEBIT</TRNTYPE>\n"
            "            <DTPOSTED>20260105120000</DTPOSTED>\n"
            "            <TRNAMT>-45.10</TRNAMT>\n"
            "            <FITID>TV01</FITID>\n"
            "            <NAME>Hardware Store</NAME>\n"
            "            <MEMO>HARDWARE STORE #12</MEMO>\n"
            "          </STMTTRN>\n"
            "          <STMTTRN>\n"
            "            <TRNTYPE>CREDIT</TRNTYPE>\n"
            "            <DTPOSTED>20260115120000</DTPOSTED>\n"
            "            <TRNAMT>500.00</TRNAMT>\n"
            "            <FITID>TV02</FITID>\n"
            "            <NAME>Payment</NAME>\n"
            "            <MEMO>PAYMENT - THANK YOU</MEMO>\n"
            "          </STMTTRN>\n"
            "          <STMTTRN>\n"
            "            <TRNTYPE>CREDIT</TRNTYPE>\n"
            "            <DTPOSTED>20260120120000</DTPOSTED>\n"
            "            <TRNAMT>12.00</TRNAMT>\n"
            "            <FITID>TV03</FITID>\n"
            "            <NAME>Hardware Store</NAME>\n"
            "            <MEMO>HARDWARE STORE RETURN</MEMO>\n"
            "          </STMTTRN>\n"
            "        </BANKTRANLIST>\n"
            "        <LEDGERBAL>\n"
            "          <BALAMT>-133.10</BALAMT>\n"
            "          <DTASOF>20260131120000</DTASOF>\n"
            "        </LEDGERBAL>\n"
            "      </CCSTMTRS>\n"
            "    </CCSTMTTRNRS>\n"
            "  </CREDITCARDMSGSRSV1>\n"
            "</OFX>\n");

  // The same statement of a bank account is the bank form, with the same transaction blocks.
  const std::string card = export_qbo(s).content;
  // Reuses the card export's own blocks as the expected bank blocks. The bank form then brings
  // back BANKID and an ACCTTYPE, which is SAVINGS from the label the card form ignored.
  const std::size_t first = card.find("          <STMTTRN>\n");
  const std::string blocks = card.substr(first, card.find("        </BANKTRANLIST>\n") - first);
  s.metadata.statement_type = StatementType::kBankAccount;
  EXPECT_EQ(export_qbo(s).content, document("20260131120000", "USD", "9012", "SAVINGS",
                                            "20260101120000", "20260131120000", blocks, "-133.10"));
}

TEST(QboExport, QuotesAndApostrophesStayPlain) {
  // libofx (GnuCash's importer) reads OFX with an SGML grammar that has no &quot; or &apos;.
  StatementResult s;
  s.transactions = {make_transaction(-125000)};
  s.transactions[0].payee = "O'Brien";
  s.transactions[0].description = "CHECK \"Rent\" O'Brien & <Co>";
  const std::string content = export_qbo(s).content;
  // & and < > are still escaped in the same memo, so only the quote and apostrophe stay as typed.
  EXPECT_NE(content.find("<NAME>O'Brien</NAME>"), std::string::npos);
  EXPECT_NE(content.find("<MEMO>CHECK \"Rent\" O'Brien &amp; &lt;Co&gt;</MEMO>"),
            std::string::npos);
}

// Zero-pads month and day to two digits and appends 120000, the noon time carried by every date in
// these tests.
TEST(OfxDatetime, PadsYearMonthAndDay) {
  EXPECT_EQ(ofx_datetime(2024, 1, 31), "20240131120000");
  EXPECT_EQ(ofx_datetime(1999, 12, 5), "19991205120000");
}

}  // namespace
}  // namespace tallyvale
