/*
 * Checks export_iif byte for byte against hand-written IIF text: a column header for TRNS, SPL and
 * ENDTRNS lines, then one block per transaction whose split amount is the negation of the
 * bank-side amount. statement_with fixes the metadata and make_transaction supplies the rows, so
 * each test changes only the fields it is about. Cases cover an empty statement, the transaction
 * type chosen by sign, cleaning of tabs and line breaks, block numbering, credit-card account
 * declarations and formula-like text.
 */
#include "tallyvale/iif_export.h"

#include <gtest/gtest.h>

#include <limits>

#include "statement_builder.h"

namespace tallyvale {
namespace {

using testing::make_transaction;

// Every export contains these three CRLF-terminated lines; for a card statement they come after
// the ACCNT declaration. TRNS and SPL lines share one column layout, so each block below has the
// same eleven fields on both lines.
constexpr std::string_view kHeader =
    "!TRNS\tTRNSID\tTRNSTYPE\tDATE\tACCNT\tNAME\tCLASS\tAMOUNT\tDOCNUM\tMEMO\tCLEAR\r\n"
    "!SPL\tSPLID\tTRNSTYPE\tDATE\tACCNT\tNAME\tCLASS\tAMOUNT\tDOCNUM\tMEMO\tCLEAR\r\n"
    "!ENDTRNS\r\n";

// The fixed metadata explains the expected output everywhere: "jan.pdf" becomes the file name
// "jan.iif", and bank "Chase" with last4 "4821" becomes the account "Chase (4821)" on every TRNS
// line.
StatementResult statement_with(std::vector<Transaction> transactions) {
  StatementResult s;
  s.metadata.file_name = "jan.pdf";
  s.metadata.bank_name = "Chase";
  s.metadata.account_last4 = "4821";
  s.transactions = std::move(transactions);
  return s;
}

TEST(IifExport, EmptyStatementGivesTheThreeHeaderLines) {
  // No transactions still produce the full header, with a count of zero.
  const ExportResult r = export_iif(statement_with({}));
  EXPECT_EQ(r.content, kHeader);
  EXPECT_EQ(r.filename, "jan.iif");
  EXPECT_EQ(r.mime_type, "text/plain;charset=utf-8");
  EXPECT_EQ(r.exported_count, 0u);
}

TEST(IifExport, BlocksBalanceAndCleanTheirFields) {
  struct Case {
    std::string name;
    Transaction tx;
    std::string block;
  };
  // A negative amount is a CHECK, and an ISO date "2024-01-05" is written as 01/05/2024. With no
  // check number or reference set, DOCNUM falls back to the fitid.
  Transaction debit = make_transaction(-1250);
  debit.date = "2024-01-05";
  debit.fitid = "TV01";
  // The check number "1042" wins over both the reference and the fitid for DOCNUM.
  Transaction credit = make_transaction(10000);
  credit.fitid = "TV02";
  credit.check_number = "1042";
  credit.reference = "REF";
  // Zero takes the DEPOSIT type, like a positive amount. Tabs, CR and LF each become a space and
  // the ends are trimmed, so "Line\r\nbreak  " turns into "Line  break" with two inner spaces. A
  // date that is not ISO is written unchanged.
  Transaction zero = make_transaction(0);
  zero.fitid = "TV03";
  zero.reference = "REF\t9";
  zero.payee = " Tab\there ";
  zero.description = "Line\r\nbreak  ";
  zero.date = "Jan 5";
  // A tab in a date that cannot be parsed would start a new column, so it becomes a space like any
  // other field.
  Transaction bad_date = make_transaction(1);
  bad_date.fitid = "TV04";
  bad_date.date = "13/45\t2024";
  // The smallest int64 cents value is -9223372036854775808, which is written as
  // -92233720368547758.08. The split line shows that negating it does not overflow.
  Transaction extreme = make_transaction(std::numeric_limits<int64_t>::min());
  extreme.fitid = "TV05";
  const Case cases[] = {
      {"debit", debit,
       "TRNS\t1\tCHECK\t01/05/2024\tChase (4821)\tRow\t\t-12.50\tTV01\tRow\tY\r\n"
       "SPL\t1\tCHECK\t01/05/2024\tUncategorized Expense\tRow\t\t12.50\tTV01\tRow\tY\r\n"
       "ENDTRNS\r\n"},
      {"credit with check number and reference", credit,
       "TRNS\t1\tDEPOSIT\t01/05/2026\tChase (4821)\tRow\t\t100.00\t1042\tRow\tY\r\n"
       "SPL\t1\tDEPOSIT\t01/05/2026\tUncategorized Income\tRow\t\t-100.00\t1042\tRow\tY\r\n"
       "ENDTRNS\r\n"},
      {"zero, cleaned fields, date as stored", zero,
       "TRNS\t1\tDEPOSIT\tJan 5\tChase (4821)\tTab here\t\t0.00\tREF 9\tLine  break\tY\r\n"
       "SPL\t1\tDEPOSIT\tJan 5\tUncategorized Income\tTab here\t\t0.00\tREF 9\tLine  break\tY\r\n"
       "ENDTRNS\r\n"},
      {"an unparsed date cannot split the row", bad_date,
       "TRNS\t1\tDEPOSIT\t13/45 2024\tChase (4821)\tRow\t\t0.01\tTV04\tRow\tY\r\n"
       "SPL\t1\tDEPOSIT\t13/45 2024\tUncategorized Income\tRow\t\t-0.01\tTV04\tRow\tY\r\n"
       "ENDTRNS\r\n"},
      {"most negative amount", extreme,
       "TRNS\t1\tCHECK\t01/05/2026\tChase (4821)\tRow\t\t-92233720368547758.08\tTV05\tRow\tY\r\n"
       "SPL\t1\tCHECK\t01/05/2026\tUncategorized Expense\tRow\t\t92233720368547758.08\tTV05\tRow\t"
       "Y\r\n"
       "ENDTRNS\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case exports a one-transaction statement and compares the whole text, header included.
    EXPECT_EQ(export_iif(statement_with({c.tx})).content, std::string(kHeader) + c.block);
  }
}

TEST(IifExport, NumbersBlocksAndCleansTheBankAccount) {
  StatementResult s = statement_with({make_transaction(100), make_transaction(-100)});
  s.transactions[0].fitid = "A";
  s.transactions[1].fitid = "B";
  // Tab and newline inside the bank name become spaces and the trailing space is trimmed. An empty
  // last4 leaves empty parentheses in the account name.
  s.metadata.bank_name = "Bank\tof\nAmerica ";
  s.metadata.account_last4 = "";
  const std::string content = export_iif(s).content;
  // The first block is numbered 1 and the second is numbered 2, so the TRNSID field counts blocks.
  EXPECT_NE(content.find("TRNS\t1\tDEPOSIT\t01/05/2026\tBank of America ()\t"), std::string::npos);
  EXPECT_NE(content.find("SPL\t2\tCHECK\t01/05/2026\tUncategorized Expense\t"), std::string::npos);
  EXPECT_EQ(content.substr(content.size() - 9), "ENDTRNS\r\n");
}

// QuickBooks makes an unknown account of a check a bank account, so a card's account is declared
// a credit card account (CCARD) first; a charge is a card charge, a payment or refund a card
// refund, with the signs as on the statement.
TEST(IifExport, CardStatementDeclaresACreditCardAccountAndUsesCardTypes) {
  Transaction charge = make_transaction(-4510);
  charge.fitid = "TV01";
  Transaction payment = make_transaction(50000);
  payment.fitid = "TV02";
  Transaction empty = make_transaction(0);
  empty.fitid = "TV03";
  StatementResult s = statement_with({charge, payment, empty});
  // A credit-card statement puts an !ACCNT header and one ACCNT line before the usual header. Both
  // a zero amount and a positive amount take CCARD REFUND.
  s.metadata.statement_type = StatementType::kCreditCard;
  s.metadata.bank_name = "American Express";
  s.metadata.account_last4 = "1005";
  EXPECT_EQ(export_iif(s).content,
            "!ACCNT\tNAME\tACCNTTYPE\r\n"
            "ACCNT\tAmerican Express (1005)\tCCARD\r\n" +
                std::string(kHeader) +
                "TRNS\t1\tCREDIT CARD\t01/05/2026\tAmerican Express (1005)\tRow\t\t-45.10\tTV01\t"
                "Row\tY\r\n"
                "SPL\t1\tCREDIT CARD\t01/05/2026\tUncategorized Expense\tRow\t\t45.10\tTV01\tRow\t"
                "Y\r\n"
                "ENDTRNS\r\n"
                "TRNS\t2\tCCARD REFUND\t01/05/2026\tAmerican Express (1005)\tRow\t\t500.00\tTV02\t"
                "Row\tY\r\n"
                "SPL\t2\tCCARD REFUND\t01/05/2026\tUncategorized Income\tRow\t\t-500.00\tTV02\t"
                "Row\tY\r\n"
                "ENDTRNS\r\n"
                "TRNS\t3\tCCARD REFUND\t01/05/2026\tAmerican Express (1005)\tRow\t\t0.00\tTV03\t"
                "Row\tY\r\n"
                "SPL\t3\tCCARD REFUND\t01/05/2026\tUncategorized Income\tRow\t\t0.00\tTV03\tRow\t"
                "Y\r\n"
                "ENDTRNS\r\n");

  // Without rows the account is still declared; a formula-like name stays plain text there too.
  StatementResult empty_card = statement_with({});
  empty_card.metadata.statement_type = StatementType::kCreditCard;
  // The account name gets a leading apostrophe because it begins with "=".
  empty_card.metadata.bank_name = "=Card";
  empty_card.metadata.account_last4 = "";
  EXPECT_EQ(export_iif(empty_card).content,
            "!ACCNT\tNAME\tACCNTTYPE\r\nACCNT\t'=Card ()\tCCARD\r\n" + std::string(kHeader));
}

TEST(IifExport, FormulaTextsBecomePlainTextButAmountsStayNumbers) {
  // Text beginning with @, =, + or - gets a leading apostrophe. A leading tab is dropped first, so
  // "\t=HYPERLINK" still gets the prefix. The account "-2+3 (4821)" is prefixed too, but the
  // amount -2.00 is not.
  Transaction tx = make_transaction(-200);
  tx.payee = "@SUM(A1:A2)";
  tx.description = "\t=HYPERLINK(\"http://x\")";
  tx.check_number = "+1+1";
  StatementResult s = statement_with({tx});
  s.metadata.bank_name = "-2+3";
  EXPECT_EQ(export_iif(s).content,
            std::string(kHeader) +
                "TRNS\t1\tCHECK\t01/05/2026\t'-2+3 (4821)\t'@SUM(A1:A2)\t\t-2.00\t'+1+1\t"
                "'=HYPERLINK(\"http://x\")\tY\r\n"
                "SPL\t1\tCHECK\t01/05/2026\tUncategorized Expense\t'@SUM(A1:A2)\t\t2.00\t'+1+1\t"
                "'=HYPERLINK(\"http://x\")\tY\r\n"
                "ENDTRNS\r\n");
}

}  // namespace
}  // namespace tallyvale
