// Tests for the row pass: dates and amounts by cell, balance columns, sign rules in their
// order, section and summary state, continuation lines, check rows, identifiers and the
// period fallback.
#include "tallyvale/rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "line_builder.h"

namespace tallyvale {
namespace {

using testing::At;
using testing::LineBuilder;

// Default profile for every test unless a case overrides it. Under this profile, an unsigned
// amount with no section hint reads as a credit, unlike under the card profile used in two cases
// below.
constexpr BankProfile kBank = BankProfile::kUniversalAdaptive;

// Wraps extract_rows with a fixed source file name, so any test that checks source_file expects
// "statement.pdf". With no period, undated-year rows take default_year, which the expected dates
// below show as 2026.
ExtractedRows rows_of(const std::vector<StatementLine>& lines, BankProfile profile = kBank,
                      const std::optional<StatementPeriod>& period = std::nullopt,
                      int32_t default_year = kDefaultStatementYear) {
  return extract_rows(lines, profile, period, default_year, "statement.pdf");
}

// "2026-01-05 -4500 bal 1000 | DESCRIPTION": one text per transaction so a failure shows it all.
std::string show(const Transaction& tx) {
  // The amount is printed in signed cents, so "-45.00" shows as -4500. " bal " is added only when
  // a running balance was read, so a row without one shows none.
  std::string out = tx.date + " " + std::to_string(tx.amount_cents);
  if (tx.running_balance_cents) out += " bal " + std::to_string(*tx.running_balance_cents);
  return out + " | " + tx.description;
}

// Keeps extraction order, so comparing against an expected vector also checks the order of the
// rows.
std::vector<std::string> show_all(const ExtractedRows& rows) {
  std::vector<std::string> out;
  for (const Transaction& tx : rows.transactions)
    out.push_back(show(tx));
  return out;
}

// One table-driven case, checked by expect_rows below.
struct Case {
  std::string name;
  // Each inner vector is one printed line, made of cells at x positions; an At with a third value
  // also sets the cell's right edge.
  std::vector<std::vector<At>> lines;
  // Expected show() texts in order; an empty vector means the lines must yield no transaction.
  std::vector<std::string> expected;
  // Most cases use the default; the card-profile cases set it to test profile-dependent signs and
  // titles.
  BankProfile profile = kBank;
};

// Builds a fresh LineBuilder per case so that lines, page and section state never carry over from
// one case to the next. SCOPED_TRACE tags each failure with the case name.
void expect_rows(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineBuilder builder;
    for (const std::vector<At>& cells : c.lines)
      builder.line(cells);
    EXPECT_EQ(show_all(rows_of(builder.lines(), c.profile)), c.expected);
  }
}

// Date / Description / Withdrawals / Deposits / Balance, as most bank tables print it.
const std::vector<At> kHeaderRow = {
    {50, "Date"}, {100, "Description"}, {300, "Withdrawals"}, {380, "Deposits"}, {460, "Balance"}};

// The date is read only from the start of the first cell, and amounts only from the second cell
// onward. So "01/05 PAYROLL 1,000.00" in one cell has no amount and gives no row. With three
// numeric cells, the last two become amount and balance, and 12.00 stays in the description.
TEST(Rows, DatesAndAmountsByCell) {
  expect_rows({
      {"date and description share the first cell",
       {{{50, "01/05 AMAZON WEB SERVICES"}, {400, "-45.00"}}},
       {"2026-01-05 -4500 | AMAZON WEB SERVICES"}},
      {"amounts are read from the second cell onward", {{{50, "01/05 PAYROLL 1,000.00"}}}, {}},
      {"a date with its own year takes three tokens",
       {{{50, "Dec 15, 2025 Coffee"}, {400, "3.00"}}},
       {"2025-12-15 300 | Coffee"}},
      {"a month name and day take two tokens",
       {{{50, "Mar 4 Coffee Shop"}, {400, "3.00"}}},
       {"2026-03-04 300 | Coffee Shop"}},
      {"no date, no transaction", {{{50, "Coffee"}, {400, "3.00"}}}, {}},
      {"numeric cells other than the last two stay text",
       {{{50, "01/06"}, {100, "Invoice"}, {200, "12.00"}, {300, "20.00"}, {400, "30.00"}}},
       {"2026-01-06 2000 bal 3000 | Invoice 12.00"}},
  });
}

// raw_date keeps the date as read but with runs of spaces collapsed: "Dec  15,  2025" comes back
// as "Dec 15, 2025", and the rest of the cell becomes the description.
TEST(Rows, RawDateIsTheTextThatWasRead) {
  LineBuilder builder;
  builder.line({{50, "Dec  15,  2025   Coffee"}, {400, "3.00"}})
      .line({{50, "12/16"}, {100, "Tea"}, {400, "1.00"}});
  const ExtractedRows rows = rows_of(builder.lines());
  ASSERT_EQ(rows.transactions.size(), 2u);
  EXPECT_EQ(rows.transactions[0].raw_date, "Dec 15, 2025");
  EXPECT_EQ(rows.transactions[0].description, "Coffee");
  EXPECT_EQ(rows.transactions[1].raw_date, "12/16");
}

// Without a header, the last of two amounts counts as a balance only if its left edge lies more
// than 20 points past the previous amount's right edge (330 here). So 370 gives 40 and counts,
// while 340 gives 10 and 350 gives 20, and neither counts. Under a Balance header, an amount at
// 458 is a balance even though it is 3 points from the previous right edge at 455.
TEST(Rows, BalanceColumnAndTheTwentyPointRule) {
  expect_rows({
      {"40 points apart: the last amount is the balance",
       {{{50, "12/03 Transfer"}, {300, "250.00", 330}, {370, "1,750.00"}}},
       {"2026-12-03 25000 bal 175000 | Transfer"}},
      {"10 points apart: the last amount is the amount",
       {{{50, "12/03 Transfer"}, {300, "250.00", 330}, {340, "1,750.00"}}},
       {"2026-12-03 175000 | Transfer 250.00"}},
      {"exactly 20 points apart is not enough",
       {{{50, "12/03 Transfer"}, {300, "250.00", 330}, {350, "1,750.00"}}},
       {"2026-12-03 175000 | Transfer 250.00"}},
      {"near the balance column, however close",
       {kHeaderRow,
        {{50, "01/07"}, {100, "Payroll"}, {445, "500.00", 455}, {458, "1,500.00", 495}}},
       {"2026-01-07 50000 bal 150000 | Payroll"}},
  });
}

// Under a header, the column an amount sits under sets its sign ahead of the section and of
// parentheses: "(5.00)" under Deposits becomes +500. In the tie case, the amount spans 350–390,
// which leaves 10 points to Debit's edge at 340 and 10 to Credit's edge at 400, and a tie goes to
// credit.
TEST(Rows, ColumnsDecideTheSignWhateverTheSection) {
  expect_rows({
      {"under Deposits a credit, under Withdrawals a debit",
       {{{50, "Electronic Withdrawals"}},
        kHeaderRow,
        {{50, "01/07"}, {100, "Payroll"}, {385, "500.00", 415}, {455, "1,500.00", 495}},
        {{50, "01/08"}, {100, "Rent"}, {320, "300.00", 350}, {455, "1,200.00", 495}},
        // Columns come before the amount's own sign.
        {{50, "01/09"}, {100, "Refund"}, {380, "(5.00)", 415}}},
       {"2026-01-07 50000 bal 150000 | Payroll", "2026-01-08 -30000 bal 120000 | Rent",
        "2026-01-09 500 | Refund"}},
      {"equally near both columns is a credit",
       {{{50, "Date"}, {100, "Description"}, {300, "Debit", 340}, {400, "Credit", 440}},
        {{50, "01/07 Split"}, {350, "5.00", 390}}},
       {"2026-01-07 500 | Split"}},
  });
}

// Without columns, an explicit marker decides first: parentheses make a debit, while "+" and "CR"
// make a credit. Next comes the open section's hint, and last the profile's default. "Charges"
// opens a debit section only under the card profile, and the neutral "Transactions" title resets
// the hint that "Checks Paid" set.
TEST(Rows, SignMarkerThenSectionThenProfile) {
  expect_rows({
      {"debit section",
       {{{50, "Electronic Withdrawals"}}, {{50, "01/10 ACH DEBIT"}, {400, "26.52"}}},
       {"2026-01-10 -2652 | ACH DEBIT"}},
      {"credit section",
       {{{50, "Deposits and Additions"}}, {{50, "01/10 ACH CREDIT"}, {400, "26.52"}}},
       {"2026-01-10 2652 | ACH CREDIT"}},
      {"a sign marker beats the section",
       {{{50, "Deposits and Additions"}},
        {{50, "01/10 Reversal"}, {400, "(26.52)"}},
        {{50, "01/11 Fee refund"}, {400, "+1.00"}}},
       {"2026-01-10 -2652 | Reversal", "2026-01-11 100 | Fee refund"}},
      {"no section: a credit",
       {{{50, "01/10 Payment"}, {400, "26.52"}}},
       {"2026-01-10 2652 | Payment"}},
      {"no section on a card statement: a debit",
       {{{50, "01/10 Payment"}, {400, "26.52"}}, {{50, "01/11 Refund"}, {400, "1.00 CR"}}},
       {"2026-01-10 -2652 | Payment", "2026-01-11 100 | Refund"},
       BankProfile::kAmex},
      {"Charges opens a debit section on a card statement only",
       {{{50, "Charges"}}, {{50, "01/10 Lunch"}, {400, "12.00"}}},
       {"2026-01-10 -1200 | Lunch"},
       BankProfile::kAmex},
      {"Charges is an ordinary line elsewhere",
       {{{50, "Charges"}}, {{50, "01/10 Lunch"}, {400, "12.00"}}},
       {"2026-01-10 1200 | Lunch"}},
      {"a neutral section clears the hint",
       {{{50, "Checks Paid"}}, {{50, "Transactions"}}, {{50, "01/10 Lunch"}, {400, "12.00"}}},
       {"2026-01-10 1200 | Lunch"}},
  });
}

// A "Total ..." line naming a section neither opens that section (Power stays a debit) nor lets
// the undated line after it join Rent. A summary box met before the first row blocks dated rows
// until a section title or header row, but has no effect once a row has been read. Subtotal and
// balance lines are skipped, yet "store 42" still joins Coffee.
TEST(Rows, SummariesAndSectionTitles) {
  expect_rows({
      {"a total repeats a section's name without opening it",
       {{{50, "Electronic Withdrawals"}},
        {{50, "01/04 Rent"}, {400, "10.00"}},
        {{50, "Total Deposits and Additions"}, {400, "5,000.00"}},
        {{50, "ORIG CO NAME ACME"}},  // closed table: not a continuation
        {{50, "01/05 Power"}, {400, "20.00"}}},
       {"2026-01-04 -1000 | Rent", "2026-01-05 -2000 | Power"}},
      {"a summary box before any table stops rows until a section",
       {{{50, "Account Summary"}},
        {{50, "01/02 Deposits"}, {400, "100.00"}},
        {{50, "Deposits"}},
        {{50, "01/03 Payroll"}, {400, "200.00"}}},
       {"2026-01-03 20000 | Payroll"}},
      {"or until a column header row",
       {{{50, "Checking Summary"}},
        {{50, "01/02 Opening"}, {300, "100.00"}},
        kHeaderRow,
        {{50, "01/03"}, {100, "Payroll"}, {385, "200.00", 415}}},
       {"2026-01-03 20000 | Payroll"}},
      {"after the first row a summary box no longer stops rows",
       {{{50, "01/02 Coffee"}, {400, "1.00"}},
        {{50, "Account Summary"}},
        {{50, "01/03 Tea"}, {400, "2.00"}}},
       {"2026-01-02 100 | Coffee", "2026-01-03 200 | Tea"}},
      {"a long line naming a section is not a title",
       {{{50, "Electronic Withdrawals"}},
        {{50,
          "Deposits and additions made after 8 p.m. are posted on the next business day "
          "and appear on your next statement"}},
        {{50, "01/10 ACH DEBIT"}, {400, "26.52"}}},
       {"2026-01-10 -2652 | ACH DEBIT"}},
      {"a dated row with an amount is a transaction even when it names a section",
       {{{50, "12/05 MONTHLY SERVICE FEES"}, {400, "15.00"}},
        {{50, "12/06 Coffee"}, {400, "1.00"}}},
       {"2026-12-05 1500 | MONTHLY SERVICE FEES", "2026-12-06 100 | Coffee"}},
      {"subtotals never become rows or continuations but do not close the table",
       {{{50, "01/02 Coffee"}, {400, "1.00"}},
        {{50, "Subtotal"}, {400, "1.00"}},
        {{50, "Beginning balance"}},
        {{50, "store 42"}}},
       {"2026-01-02 100 | Coffee store 42"}},
  });
}

// Words such as Total, Net change or FDIC never drop a dated row with an amount on their own. A
// total row is dropped when its amount equals the rows above it (100 + 50 = 150), as are a table's
// balance rows and a summary that repeats an earlier identical row.
TEST(Rows, DatedRowsWithAnAmountAreReadWhateverTheirWords) {
  expect_rows({
      {"words of page furniture and summaries in a row's description",
       {{{50, "12/05 Web page design"}, {400, "500.00"}},
        {{50, "12/06 Member FDIC assessment"}, {400, "2.00"}},
        {{50, "12/07 Customer service: refund"}, {400, "3.00"}},
        {{50, "12/08 Net change fee"}, {400, "4.00"}},
        {{50, "12/09 Total credits adjustment"}, {400, "7.00"}}},
       {"2026-12-05 50000 | Web page design", "2026-12-06 200 | Member FDIC assessment",
        "2026-12-07 300 | Customer service: refund", "2026-12-08 400 | Net change fee",
        "2026-12-09 700 | Total credits adjustment"}},
      {"a dated total equal to the rows above it is no row",
       {{{50, "Deposits"}},
        {{50, "12/05 Payroll"}, {400, "100.00"}},
        {{50, "12/06 Refund"}, {400, "50.00"}},
        {{50, "12/31 Total deposits"}, {400, "150.00"}},
        {{50, "12/31 Net change"}, {400, "150.00"}}},
       {"2026-12-05 10000 | Payroll", "2026-12-06 5000 | Refund"}},
      {"a dated total that adds up to nothing above it is a row",
       {{{50, "Deposits"}},
        {{50, "12/05 Payroll"}, {400, "100.00"}},
        {{50, "12/31 Total deposits"}, {400, "120.00"}}},
       {"2026-12-05 10000 | Payroll", "2026-12-31 12000 | Total deposits"}},
      {"a table's opening and closing balance rows are no rows",
       {kHeaderRow,
        {{50, "12/01"}, {100, "Beginning balance"}, {385, "1,000.00", 415}},
        {{50, "12/05"}, {100, "Payroll"}, {385, "100.00", 415}},
        {{50, "12/31"}, {100, "Ending balance"}, {385, "1,100.00", 415}}},
       {"2026-12-05 10000 | Payroll"}},
      {"a summary row that repeats a row is no row",
       {{{50, "12/05 Net change transfer"}, {400, "9.00"}},
        {{50, "12/05 Coffee"}, {400, "1.00"}},
        {{50, "12/05 Net change transfer"}, {400, "9.00"}}},
       {"2026-12-05 900 | Net change transfer", "2026-12-05 100 | Coffee"}},
  });
}

// Each row records its page, the box covering its printed lines and the box of its amount cell.
TEST(Rows, RowsKeepWhereTheyWerePrinted) {
  LineBuilder builder;
  builder.line(kHeaderRow)
      .line({{50, "12/05"}, {100, "ACH DEPOSIT"}, {385, "100.00", 415}})
      .line({{100, "ORIG CO NAME ACME"}})
      .line({{50, "12/06"}, {100, "Coffee"}, {385, "1.00", 415}});
  const ExtractedRows rows = rows_of(builder.lines());
  EXPECT_TRUE(rows.table_found);
  ASSERT_EQ(rows.transactions.size(), 2u);
  // Lines are 14 points apart from y 74, each cell from 10 above its baseline to 2.5 below.
  struct SourceCase {
    // Index into rows.transactions.
    std::size_t row;
    PrintedSource source;
  };
  // Header baseline is 74, so row 0 sits at 88 and spans 78 to 90.5. Its continuation at 102
  // stretches the line box down to 104.5, while the amount box stays on the dated line. Row 1 at
  // 116 spans 106 to 118.5; both boxes run from x 50 to the amount's right edge at 415.
  const SourceCase cases[] = {
      {0, {1, {50, 78, 415, 104.5}, {385, 78, 415, 90.5}}},
      {1, {1, {50, 106, 415, 118.5}, {385, 106, 415, 118.5}}},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(rows.transactions[c.row].source, c.source);
  }
}

// table_found is set by a recognized header row even with no rows under it, or by a dated row
// without any header. A lone balance summary sets neither.
TEST(Rows, ATableIsFoundByItsHeaderRowOrItsRows) {
  struct TableCase {
    std::string name;
    std::vector<std::vector<At>> lines;
    // Expected value of ExtractedRows::table_found for these lines.
    bool table_found;
  };
  const TableCase cases[] = {
      {"a header row without rows", {kHeaderRow, {{50, "No activity this period"}}}, true},
      {"rows without a header row", {{{50, "12/05 Coffee"}, {400, "1.00"}}}, true},
      {"a summary only", {{{50, "Beginning balance"}, {400, "1.00"}}}, false},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    LineBuilder builder;
    for (const std::vector<At>& line : c.lines)
      builder.line(line);
    EXPECT_EQ(rows_of(builder.lines()).table_found, c.table_found);
  }
}

// A header row needs a money column plus Date or Description. "Description"/"Balance" fails the
// test, so its words and the following line are appended to Coffee as continuation text.
TEST(Rows, ColumnHeaderRowNeedsAMoneyColumnAndADateOrDescription) {
  expect_rows({
      {"Date and Amount",
       {{{50, "Date"}, {400, "Amount"}}, {{50, "01/02 Coffee"}, {400, "1.00"}}},
       {"2026-01-02 100 | Coffee"}},
      {"Description and Balance only: no header, so a later indented line is still appended",
       {{{50, "01/02 Coffee"}, {400, "1.00"}},
        {{150, "Description"}, {400, "Balance"}},
        {{50, "HOUSE BLEND"}}},
       {"2026-01-02 100 | Coffee Description Balance HOUSE BLEND"}},
  });
}

// A dated amount with no description becomes a transaction only under Checks Paid. There it is a
// debit with payee and description "Check Paid" and no check number. Under Deposits, the same line
// is dropped.
TEST(Rows, CheckRowsWithoutDescription) {
  expect_rows({
      {"under Checks Paid",
       {{{50, "Checks Paid"}}, {{50, "01/12"}, {400, "1,200.00"}}},
       {"2026-01-12 -120000 | Check Paid"}},
      {"under Deposits it is no transaction",
       {{{50, "Deposits"}}, {{50, "01/12"}, {400, "1,200.00"}}},
       {}},
  });
  // text() adds a one-cell line; this checks that the section title is stored on the row.
  LineBuilder builder;
  builder.text("Checks Paid").line({{50, "01/12"}, {400, "1,200.00"}});
  const ExtractedRows rows = rows_of(builder.lines());
  ASSERT_EQ(rows.transactions.size(), 1u);
  EXPECT_EQ(rows.transactions[0].section, "Checks Paid");
  EXPECT_EQ(rows.transactions[0].check_number, std::nullopt);
  EXPECT_EQ(rows.transactions[0].payee, "Check Paid");
}

// Undated lines are appended to the previous row unless they look like page furniture, carry an
// amount or read as a summary. Under a header, a line at x 60 is dropped while one at x 80 is
// appended; with nothing above it, a line is discarded.
TEST(Rows, ContinuationLines) {
  expect_rows({
      {"a plain line is appended",
       {{{50, "01/02 ACH CREDIT"}, {400, "1.00"}}, {{50, "ORIG CO NAME:ACME"}}},
       {"2026-01-02 100 | ACH CREDIT ORIG CO NAME:ACME"}},
      {"page furniture and amounts are not",
       {{{50, "01/02 ACH CREDIT"}, {400, "1.00"}},
        {{50, "Page 2"}},
        {{50, "Statement period continues"}},
        {{50, "Account ending 1234"}},
        {{50, "Periodic fee notice"}},
        {{50, "Daily ending balance"}},
        {{50, "Interest earned"}, {400, "0.12"}},
        {{50, "Total fees"}}},
       {"2026-01-02 100 | ACH CREDIT"}},
      {"a line far left of the description column is not",
       {kHeaderRow,
        {{50, "01/07"}, {100, "Payroll"}, {385, "500.00", 415}},
        {{60, "Bank footer"}},
        {{80, "ACME INC"}}},
       {"2026-01-07 50000 | Payroll ACME INC"}},
      {"nothing to append to", {{{50, "ORIG CO NAME:ACME"}}}, {}},
  });
}

// Continuation text is always appended to the description. Reference and check number are taken
// from it only while still empty, so A1B2C3 is kept and ZZZZZZ ignored, and row 2 keeps the FIRST1
// from its own line. The payee comes only from the dated line.
TEST(Rows, ContinuationFillsReferenceAndCheckNumberOnlyWhenAbsent) {
  LineBuilder builder;
  builder.line({{50, "01/02 WIRE"}, {400, "1.00"}})
      .text("REF #A1B2C3 ORIG CO NAME:ACME")
      .text("CHECK # 2001 REF #ZZZZZZ")
      .line({{50, "01/03 WIRE REF #FIRST1"}, {400, "2.00"}})
      .text("REF #LATER2");
  const ExtractedRows rows = rows_of(builder.lines());
  ASSERT_EQ(rows.transactions.size(), 2u);
  EXPECT_EQ(rows.transactions[0].description,
            "WIRE REF #A1B2C3 ORIG CO NAME:ACME CHECK # 2001 REF #ZZZZZZ");
  EXPECT_EQ(rows.transactions[0].reference, "A1B2C3");
  EXPECT_EQ(rows.transactions[0].check_number, "2001");
  EXPECT_EQ(rows.transactions[0].payee, "WIRE");  // from the row itself
  EXPECT_EQ(rows.transactions[1].reference, "FIRST1");
}

TEST(Rows, ContinuationReachesTheNextPageOnly) {
  LineBuilder builder;
  // A row's continuation may come from the page right after it (2) but not from a later one (3).
  builder.line({{50, "01/02 WIRE"}, {400, "1.00"}}).page(2).text("FROM ACME").page(3).text("TAIL");
  const ExtractedRows rows = rows_of(builder.lines());
  ASSERT_EQ(rows.transactions.size(), 1u);
  EXPECT_EQ(rows.transactions[0].description, "WIRE FROM ACME");

  LineBuilder skipped;
  skipped.line({{50, "01/02 WIRE"}, {400, "1.00"}}).page(3).text("TAIL");
  EXPECT_EQ(rows_of(skipped.lines()).transactions[0].description, "WIRE");

  // The last page number has no next page that could wrap around to 0.
  LineBuilder last_page;
  last_page.page(UINT32_MAX).line({{50, "01/02 WIRE"}, {400, "1.00"}}).page(0).text("TAIL");
  EXPECT_EQ(rows_of(last_page.lines()).transactions[0].description, "WIRE");
}

// Lines marked as noise are ignored entirely, even a dated one with an amount.
TEST(Rows, NoiseLinesAreSkipped) {
  LineBuilder builder;
  builder.line({{50, "01/02 WIRE"}, {400, "1.00"}})
      .noise({{50, "Harbor Bank statement"}})
      .noise({{50, "01/03 Repeated"}, {400, "2.00"}});
  EXPECT_EQ(show_all(rows_of(builder.lines())),
            (std::vector<std::string>{"2026-01-02 100 | WIRE"}));
}

// Rows without a year take the year that places them inside the period: December rows get 2026,
// although default_year is 2027, and January rows get 2027. "Dec 30," with a comma but no year
// still reads as month and day. The period strings come from the given period.
TEST(Rows, YearsFollowThePeriodAcrossTheYearEnd) {
  const StatementPeriod period{*make_date(2026, 12, 1), *make_date(2027, 1, 31)};
  LineBuilder builder;
  builder.line({{50, "12/28 A"}, {400, "1.00"}})
      .line({{50, "01/03 B"}, {400, "1.00"}})
      .line({{50, "Jan 3 C"}, {400, "1.00"}})
      .line({{50, "Dec 30, D"}, {400, "1.00"}});
  const ExtractedRows rows = rows_of(builder.lines(), kBank, period, 2027);
  EXPECT_EQ(show_all(rows), (std::vector<std::string>{"2026-12-28 100 | A", "2027-01-03 100 | B",
                                                      "2027-01-03 100 | C", "2026-12-30 100 | D"}));
  EXPECT_EQ(rows.period_start, "2026-12-01");
  EXPECT_EQ(rows.period_end, "2027-01-31");
}

TEST(Rows, IdentifiersAndPeriodFallback) {
  LineBuilder builder;
  builder.line({{50, "03/14 Amazon Web Services!"}, {400, "-45.00"}})
      .line({{50, "01/05 Amazon Web Services!"}, {400, "-45.00"}})
      .line({{50, "01/05 Amazon Web Services!"}, {400, "-45.00"}});
  // Ids are numbered from tx-0001 in row order. line_index counts lines from 1, so the second line
  // gives 2. A negative amount gives a debit direction, and with no title the section is
  // "Transactions".
  const ExtractedRows rows = rows_of(builder.lines());
  ASSERT_EQ(rows.transactions.size(), 3u);
  EXPECT_EQ(rows.transactions[0].id, "tx-0001");
  EXPECT_EQ(rows.transactions[2].id, "tx-0003");
  // Rows 2 and 3 are identical in date, text and amount, yet they still get distinct fitid values.
  EXPECT_EQ(rows.transactions[1].fitid, "TVCD1280AB73675305C8F6");
  EXPECT_EQ(rows.transactions[2].fitid, "TVCDBB8668CEA3A1B702F3");
  EXPECT_EQ(rows.transactions[1].line_index, 2u);
  EXPECT_EQ(rows.transactions[1].source_file, "statement.pdf");
  EXPECT_EQ(rows.transactions[1].direction, Direction::kDebit);
  EXPECT_EQ(rows.transactions[1].section, "Transactions");
  EXPECT_FALSE(rows.transactions[1].edited);
  // Document order, not the earliest and latest dates.
  EXPECT_EQ(rows.period_start, "2026-03-14");
  EXPECT_EQ(rows.period_end, "2026-01-05");

  // Empty input yields no transactions and leaves both period ends unset, since there is no row to
  // take them from.
  const ExtractedRows none = rows_of({});
  EXPECT_TRUE(none.transactions.empty());
  EXPECT_FALSE(none.period_start || none.period_end);
}

// With NaN positions, extraction still returns rows. The two amounts are not paired as amount and
// balance: 2.00 becomes the amount, 1.00 stays in the description, and the empty text line adds
// nothing.
TEST(Rows, HostileGeometryStillGivesAResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  LineBuilder builder;
  builder.line({{50, "Date"}, {nan, "Description", nan}, {300, "Debit", nan}, {400, "Credit"}})
      .line({{nan, "01/02 Coffee", nan}, {nan, "1.00", nan}, {nan, "2.00", nan}})
      .text("");
  const ExtractedRows rows = rows_of(builder.lines());
  EXPECT_EQ(show_all(rows), (std::vector<std::string>{"2026-01-02 200 | Coffee 1.00"}));
}

}  // namespace
}  // namespace tallyvale
