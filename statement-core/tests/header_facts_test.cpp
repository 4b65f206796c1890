// Tests for the header pass: balances from the rightmost amount, labels that only look like
// balances, account digits, the account kind on the first lines of page 1, and currency.
#include "tallyvale/header_facts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "line_builder.h"

namespace tallyvale {
namespace {

using testing::At;
using testing::LineBuilder;

// Makes one line per text, in order, through LineBuilder on page 1.
std::vector<StatementLine> text_lines(const std::vector<std::string>& texts) {
  LineBuilder builder;
  for (const std::string& t : texts)
    builder.text(t);
  return builder.lines();
}

TEST(HeaderFacts, Balances) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::optional<int64_t> beginning;
    std::optional<int64_t> ending;
  };
  // Each case is a list of whole lines. An amount is read from the right of a labelled line, a
  // year is never taken as an amount, and parentheses make the value negative.
  const Case cases[] = {
      {"the year is not an amount",
       {"Beginning Balance on December 1, 2026 $1,234.56"},
       123456,
       std::nullopt},
      {"parenthesised is negative", {"Previous Balance (50.00)"}, -5000, std::nullopt},
      {"new balance", {"New Balance $1,000.00"}, std::nullopt, 100000},
      {"averages and daily balances are not balances",
       {"Average Daily Balance $2,000.00", "Average Ending Balance $3.00",
        "Ending Daily Balance 4.00"},
       std::nullopt,
       std::nullopt},
      {"a label without an amount keeps looking",
       {"Beginning Balance", "Opening balance 12.00", "Starting balance 99.00"},
       1200,
       std::nullopt},
      {"the first labelled line with an amount wins",
       {"Closing Balance $5.00", "Ending Balance $6.00"},
       std::nullopt,
       500},
      {"one line may carry both labels, each with its own value",
       {"Beginning balance 1.00 ending balance 2.00"},
       100,
       200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HeaderFacts facts = extract_header_facts(text_lines(c.lines));
    EXPECT_EQ(facts.beginning_balance_cents, c.beginning);
    EXPECT_EQ(facts.ending_balance_cents, c.ending);
  }
}

TEST(HeaderFacts, EachBalanceTakesTheValueAfterItsOwnLabel) {
  struct Case {
    std::string name;
    std::vector<std::vector<At>> lines;
    std::optional<int64_t> beginning;
    std::optional<int64_t> ending;
  };
  // Lines here are cells with x positions, so a label and its value may sit in separate cells. A
  // value goes to the nearest label before it. A label that is no balance, such as a payment due
  // or a credit limit, keeps the values after it from reaching an earlier balance label.
  const Case cases[] = {
      {"two labels and two values on one line",
       {{{50, "Opening balance $2,410.55 Closing balance $4,755.46"}}},
       241055,
       475546},
      {"two labels and two values in four cells",
       {{{50, "Opening balance"},
         {200, "$2,410.55"},
         {300, "Closing balance"},
         {450, "$4,755.46"}}},
       241055,
       475546},
      {"a label without a value of its own takes no other label's value",
       {{{50, "Beginning balance"}, {200, "Ending balance"}, {400, "$7.00"}}},
       std::nullopt,
       700},
      {"a card summary with only a payment due has no balances",
       {{{50, "Minimum Payment Due"}, {400, "$25.00"}}},
       std::nullopt,
       std::nullopt},
      {"a value under a label that is no balance is not the balance before it",
       {{{50, "New Balance"}, {200, "Minimum Payment Due"}, {400, "$25.00"}},
        {{50, "Previous balance"}, {200, "Credit Limit $5,000.00"}}},
       std::nullopt,
       std::nullopt},
      {"a balance named inside another label is that label's",
       {{{50, "Minimum payment due on your new balance $25.00"}}},
       std::nullopt,
       std::nullopt},
      {"labels that are no balance in other languages",
       {{{50, "New balance"}, {200, "Plafond 1,000.00"}},
        {{50, "Previous balance"},
         {200,
          "\xD0\x9C\xD0\xB8\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xB0\xD0"
          "\xBB\xD1\x8C\xD0\xBD\xD1\x8B\xD0\xB9 \xD0\xBF\xD0"
          "\xBB\xD0\xB0\xD1\x82\xD0\xB5\xD0\xB6 30.00"}}},
       std::nullopt,
       std::nullopt},
      {"a limit beside the balance leaves the balance its own value",
       {{{50, "Credit limit $5,000.00"}, {300, "New balance $1,200.00"}}},
       std::nullopt,
       120000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineBuilder builder;
    for (const std::vector<At>& line : c.lines)
      builder.line(line);
    const HeaderFacts facts = extract_header_facts(builder.lines());
    EXPECT_EQ(facts.beginning_balance_cents, c.beginning);
    EXPECT_EQ(facts.ending_balance_cents, c.ending);
  }
}

// Each source holds the page, then the label's box and the value's box, each as left, top, right
// and bottom.
TEST(HeaderFacts, BalancesKeepWhereTheyWerePrinted) {
  LineBuilder builder;
  builder.line({{50, "Account summary"}})
      .line({{50, "Beginning balance"}, {400, "$1,000.00", 445}})
      .line({{50, "Ending balance on 12/31 $1,100.00"}});
  // The ending value's box follows from its bytes. "Ending balance on 12/31 " is 24 bytes, so the
  // value starts at 50 + 24 × 5 = 170. The 9 bytes of $1,100.00 end it at 215, which is also the
  // right edge of the label's box.
  const HeaderFacts facts = extract_header_facts(builder.lines());
  // Line 2 stands on y 88 and line 3 on y 102; cells reach 10 above and 2.5 below.
  EXPECT_EQ(facts.beginning_balance_source,
            (PrintedSource{1, {50, 78, 445, 90.5}, {400, 78, 445, 90.5}}));
  // A value inside a cell is placed by its bytes: 5 points each from x 50.
  EXPECT_EQ(facts.ending_balance_source,
            (PrintedSource{1, {50, 92, 215, 104.5}, {170, 92, 215, 104.5}}));
}

TEST(HeaderFacts, PrintedTotalsOfTheRows) {
  struct Case {
    std::string name;
    std::vector<At> cells;
    std::optional<PrintedTotal> total;
  };
  // The third number of an At is the cell's right edge, equal to x plus 5 per byte: 400 + 9 × 5 =
  // 445 and 400 + 8 × 5 = 440. The single line's boxes span y 64 to 76.5. The label decides the
  // kind, the value is stored as a magnitude, and the trailing colon and the item count are left
  // out.
  const Case cases[] = {
      {"total deposits",
       {{50, "Total Deposits and Additions"}, {400, "$1,500.00", 445}},
       PrintedTotal{PrintedTotalKind::kCredits, 150000, "Total Deposits and Additions",
                    PrintedSource{1, {50, 64, 445, 76.5}, {400, 64, 445, 76.5}}}},
      {"withdrawals are a magnitude, after a date",
       {{50, "12/31"}, {100, "Total withdrawals:"}, {400, "-$800.00", 440}},
       PrintedTotal{PrintedTotalKind::kDebits, 80000, "Total withdrawals",
                    PrintedSource{1, {50, 64, 440, 76.5}, {400, 64, 440, 76.5}}}},
      {"a number of items is no part of the label",
       {{50, "Deposits and additions"}, {300, "3"}, {400, "1,500.00", 440}},
       PrintedTotal{PrintedTotalKind::kCredits, 150000, "Deposits and additions",
                    PrintedSource{1, {50, 64, 440, 76.5}, {400, 64, 440, 76.5}}}},
      {"a section's own total is not every debit",
       {{50, "Total checks paid"}, {400, "200.00"}},
       std::nullopt},
      {"a label without a value", {{50, "Total deposits"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineBuilder builder;
    builder.line(c.cells);
    const HeaderFacts facts = extract_header_facts(builder.lines());
    // A case without a total expects no printed totals at all, not just no matching entry.
    if (!c.total) {
      EXPECT_TRUE(facts.printed_totals.empty());
      continue;
    }
    ASSERT_EQ(facts.printed_totals.size(), 1u);
    EXPECT_EQ(facts.printed_totals[0], *c.total);
  }
}

TEST(HeaderFacts, RightmostAmountPrefersLaterCellsThenLaterTokens) {
  struct Case {
    std::vector<At> cells;
    std::optional<int64_t> expected;
  };
  // The value comes from the last cell that holds an amount and, within that cell, from its last
  // amount. "Page 3" is no amount, and "n/a" gives none.
  const Case cases[] = {
      {{{50, "Ending Balance"}, {300, "$10.00"}, {400, "$20.00"}}, 2000},
      {{{50, "Ending Balance 1.00 2.00"}, {400, "Page 3"}}, 200},
      {{{50, "Ending Balance"}, {400, "-$7.25"}}, -725},
      {{{50, "Ending Balance"}, {400, "n/a"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells[0].text);
    LineBuilder builder;
    builder.line(c.cells);
    const std::optional<ParsedAmount> amount = rightmost_amount(builder.lines()[0]);
    EXPECT_EQ(amount ? std::optional<int64_t>(amount->cents) : std::nullopt, c.expected);
  }
}

TEST(HeaderFacts, AccountDigits) {
  struct Case {
    std::vector<std::string> lines;
    std::string expected;
  };
  // The last four digits are taken after an account marker, even from a trailing date, giving
  // 2026. A run shorter than four, like 12, lets the search go on to later lines. A line without a
  // marker, like the routing line, leaves 0000.
  const Case cases[] = {
      {{"Account Number: 1234 5678 9012"}, "9012"},
      {{"Account # ending 12", "Acct # 5566"}, "5566"},
      {{"Account number 000123456 Statement date 12/31/2026"}, "2026"},
      {{"Card Ending 4-1008"}, "1008"},
      {{"Routing 021000021"}, "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    EXPECT_EQ(extract_header_facts(text_lines(c.lines)).account_last4, c.expected);
  }
}

// The label stays Checking Account unless a rule matches one of the first fifteen lines of page 1.
TEST(HeaderFacts, AccountLabelOnlyOnTheFirstLinesOfPageOne) {
  LineBuilder early;
  early.text("Harbor Bank").text("Statement").text("Business Checking");
  EXPECT_EQ(extract_header_facts(early.lines()).account_label, "Business Checking");

  LineBuilder page_two;
  // Moved to page 2, the same text is ignored and the default label remains.
  page_two.text("Harbor Bank").page(2).text("Business Checking");
  EXPECT_EQ(extract_header_facts(page_two.lines()).account_label, "Checking Account");

  std::vector<std::string> texts(15, "filler");
  texts.push_back("Business Savings");  // line 16, counted from 0 as 15
  EXPECT_EQ(extract_header_facts(text_lines(texts)).account_label, "Checking Account");
  // Savings wording at index 14, inside the window, yields Business Savings. The label is the name
  // a rule gives, not the printed text.
  texts[14] = "Premier Savings";
  EXPECT_EQ(extract_header_facts(text_lines(texts)).account_label, "Business Savings");

  // The first label found stays, and rules are tried in order on each line.
  EXPECT_EQ(extract_header_facts(text_lines({"Corporate Card and savings", "Business Checking"}))
                .account_label,
            "Credit Card");
}

TEST(HeaderFacts, CurrencyFollowsTheLastMarker) {
  struct Case {
    std::vector<std::string> lines;
    std::string expected;
  };
  const Case cases[] = {
      {{"Currency: EUR",
        "Fee \xC2\xA3"
        "3.50"},
       "GBP"},
      {{"Fee \xC2\xA3"
        "3.50",
        "Total \xE2\x82\xAC"
        "12.00"},
       "EUR"},
      {{"\xE2\x82\xAC and \xC2\xA3 on one line"}, "EUR"},
      {{"No marker"}, "USD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    EXPECT_EQ(extract_header_facts(text_lines(c.lines)).currency, c.expected);
  }
}

TEST(HeaderFacts, FirstPeriodAndItsEndYear) {
  // Only the first period line is kept. The period crosses the year, and its end year 2027 becomes
  // default_year.
  const HeaderFacts facts = extract_header_facts(text_lines(
      {"Statement Period: 12/01/2026 through 01/31/2027", "For 03/01/2025 to 03/31/2025"}));
  ASSERT_TRUE(facts.period);
  EXPECT_EQ(format_date(facts.period->start), "2026-12-01");
  EXPECT_EQ(format_date(facts.period->end), "2027-01-31");
  EXPECT_EQ(facts.default_year, 2027);

  const HeaderFacts none = extract_header_facts(text_lines({"Harbor Bank"}));
  EXPECT_FALSE(none.period);
  // Without a period, default_year is 2026.
  EXPECT_EQ(none.default_year, 2026);
}

TEST(HeaderFacts, NoiseLinesCount) {
  LineBuilder builder;
  // Lines marked as noise still feed the header pass, so both the account digits and the ending
  // balance are read from them.
  builder.noise({{50, "Account Number 9876543210"}}).noise({{50, "Ending Balance $1.00"}});
  const HeaderFacts facts = extract_header_facts(builder.lines());
  EXPECT_EQ(facts.account_last4, "3210");
  EXPECT_EQ(facts.ending_balance_cents, 100);
}

}  // namespace
}  // namespace tallyvale
