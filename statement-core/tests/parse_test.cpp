// End-to-end tests of the parse pipeline: a three-page statement from spans to a reconciled
// statement with byte-stable JSON, and hostile input that must still give a statement.
#include "tallyvale/parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "span_builder.h"
#include "tallyvale/records_json.h"
#include "three_page_statement.h"

namespace tallyvale {
namespace {

// "p2:8 2027-01-05 -250000 bal 625059 [Electronic Withdrawals] ACH PAYMENT - ..." per row.
std::string show(const Transaction& tx) {
  // Builds a one-line digest so the whole transaction list can be compared as a vector of strings.
  // Page and line_index locate the row, and amount_cents keeps its sign, negative for debits.
  std::string out = "p" + std::to_string(tx.page) + ":" + std::to_string(tx.line_index) + " " +
                    tx.date + " " + std::to_string(tx.amount_cents);
  // The " bal" part appears only when the row carried a running balance.
  if (tx.running_balance_cents) out += " bal " + std::to_string(*tx.running_balance_cents);
  return out + " [" + tx.section + "] " + tx.description;
}

// The three-page fixture must come through with Chase detected, all ten rows in order, and the
// credits and debits matching the printed balances exactly.
TEST(ParseStatementEndToEnd, ThreePageStatementReconcilesToTheCent) {
  const StatementResult s = parse_statement(testing::three_page_statement_spans(), "dec.pdf");

  const StatementMetadata& m = s.metadata;
  EXPECT_EQ(m.file_name, "dec.pdf");
  EXPECT_EQ(m.bank_profile, BankProfile::kChase);
  EXPECT_EQ(m.bank_name, "Chase Business / Banking");
  EXPECT_EQ(m.account_label, "Business Checking");
  EXPECT_EQ(m.account_last4, "6789");
  EXPECT_EQ(m.currency, "USD");
  EXPECT_EQ(m.period_start, "2026-12-15");
  EXPECT_EQ(m.period_end, "2027-01-14");
  // Worked check: 500000 + 396525 − 294850 = 601675, the ending balance below, which is why the
  // discrepancy is 0.
  EXPECT_EQ(m.beginning_balance_cents, 500000);
  EXPECT_EQ(m.ending_balance_cents, 601675);
  EXPECT_EQ(m.page_count, 3u);
  // Three footers, and the bank header and account line on pages 2 and 3.
  EXPECT_EQ(m.filtered_noise_lines, 7u);

  std::vector<std::string> rows;
  for (const Transaction& tx : s.transactions)
    rows.push_back(show(tx));
  // Rows follow page and section, not date: the 12/18 debit on page 2 follows the 01/03 deposit on
  // page 1. Each running balance continues from the row before, e.g. 896525 − 12652 = 883873.
  const std::vector<std::string> expected = {
      "p1:9 2026-12-16 125000 bal 625000 [Deposits and Additions] ACH DEPOSIT STRIPE PAYOUT "
      "ORIG CO NAME:STRIPE REF #ST12345",
      "p1:11 2026-12-20 30000 bal 655000 [Deposits and Additions] MOBILE DEPOSIT",
      "p1:12 2026-12-28 200000 bal 855000 [Deposits and Additions] WIRE TRANSFER IN ACME CORP",
      "p1:13 2027-01-03 41525 bal 896525 [Deposits and Additions] ACH DEPOSIT SQUARE INC "
      "SETTLEMENT BATCH 0103",
      "p2:6 2026-12-18 -12652 bal 883873 [Electronic Withdrawals] ACH DEBIT COMCAST CABLE",
      "p2:7 2026-12-22 -8814 bal 875059 [Electronic Withdrawals] CARD PURCHASE OFFICE DEPOT",
      "p2:8 2027-01-05 -250000 bal 625059 [Electronic Withdrawals] ACH PAYMENT - GUSTO PAYROLL "
      "PPD ID: 998877",
      "p2:9 2027-01-10 -1500 bal 623559 [Electronic Withdrawals] MONTHLY SERVICE FEE",
      "p3:4 2026-12-30 -20000 bal 603559 [Checks Paid] CHECK # 1043",
      "p3:5 2027-01-08 -1884 bal 601675 [Checks Paid] Check Paid",
  };
  EXPECT_EQ(rows, expected);

  // ASSERT stops the test before the indexed checks below if the row count differs.
  ASSERT_EQ(s.transactions.size(), expected.size());
  const Transaction& first = s.transactions[0];
  // Ids number the rows from 1 in four digits, so the tenth row is tx-0010.
  EXPECT_EQ(first.id, "tx-0001");
  // raw_date keeps the printed month/day. The dated rows take 2026 or 2027 because the period runs
  // from 2026-12-15 to 2027-01-14.
  EXPECT_EQ(first.raw_date, "12/16");
  // The payee is the head of the description. The reference comes from the text after "REF #" here
  // and after "PPD ID:" for the payroll row.
  EXPECT_EQ(first.payee, "ACH DEPOSIT STRIPE PAYOUT");
  EXPECT_EQ(first.reference, "ST12345");
  EXPECT_EQ(first.source_file, "dec.pdf");
  // Only the fitid's length of 22 is pinned, not its content.
  EXPECT_EQ(first.fitid.size(), 22u);
  const Transaction& payroll = s.transactions[6];
  EXPECT_EQ(payroll.payee, "ACH PAYMENT");
  EXPECT_EQ(payroll.reference, "998877");
  EXPECT_EQ(payroll.direction, Direction::kDebit);
  // "CHECK # 1043" yields a check number, while the bare "Check Paid" row leaves it empty.
  EXPECT_EQ(s.transactions[8].check_number, "1043");
  EXPECT_EQ(s.transactions[9].check_number, std::nullopt);
  EXPECT_EQ(s.transactions[9].id, "tx-0010");

  EXPECT_TRUE(s.warnings.empty());
  const ReconciliationSummary& r = s.reconciliation;
  EXPECT_TRUE(r.reconciled);
  EXPECT_TRUE(r.has_running_balance);
  // Credits are 125000 + 30000 + 200000 + 41525; debits are 12652 + 8814 + 250000 + 1500 + 20000 +
  // 1884.
  EXPECT_EQ(r.total_credits_cents, 396525);
  EXPECT_EQ(r.total_debits_cents, 294850);
  EXPECT_EQ(r.discrepancy_cents, 0);
  EXPECT_TRUE(r.discrepancy_rows.empty());
  // The message spells out beginning + credits − debits = ending in dollars, using a middle dot
  // and the U+2212 minus sign.
  EXPECT_EQ(r.status_message,
            "RECONCILED \u00B7 $5,000.00 + $3,965.25 \u2212 $2,948.50 = $6,016.75 ($0.00 "
            "variance)");
}

// The JSON must be byte-identical across two runs and when the spans arrive reversed, so the
// output cannot depend on the order spans are given in.
TEST(ParseStatementEndToEnd, JsonIsByteStableAndIndependentOfSpanOrder) {
  const std::vector<PageSpan> spans = testing::three_page_statement_spans();
  const std::string first = write_json(to_json(parse_statement(spans, "dec.pdf")));
  const std::string second = write_json(to_json(parse_statement(spans, "dec.pdf")));
  EXPECT_EQ(first, second);

  // A text layer hands spans over in no particular order.
  std::vector<PageSpan> reversed(spans.rbegin(), spans.rend());
  EXPECT_EQ(write_json(to_json(parse_statement(reversed, "dec.pdf"))), first);
}

// With no period line, both rows take the year 2026. period_start and period_end come from the
// first and last rows as listed, which here run backwards from 03-14 to 02-01. The only warning is
// the missing-balances one.
TEST(ParseStatementEndToEnd, WithoutAPeriodRowsUseTheDefaultYearAndSetThePeriod) {
  testing::SpanBuilder b;
  b.row({{50, "03/14 Coffee"}, {400, "3.00"}}).row({{50, "02/01 Tea"}, {400, "2.00"}});
  const StatementResult s = parse_statement(b.spans(), "x.pdf");
  ASSERT_EQ(s.transactions.size(), 2u);
  EXPECT_EQ(s.transactions[0].date, "2026-03-14");
  EXPECT_EQ(s.metadata.period_start, "2026-03-14");
  EXPECT_EQ(s.metadata.period_end, "2026-02-01");
  EXPECT_EQ(s.warnings, std::vector<std::string>{std::string(kBalancesMissingWarning)});
}

// A small statement: balances above a table of two rows and a total.
testing::SpanBuilder small_statement() {
  // The two rows sum to $150.00, the printed deposit total, and 1,000.00 + 150.00 = 1,150.00, the
  // ending balance, so the statement reconciles.
  testing::SpanBuilder b;
  b.row({{50, "Statement Period: 12/01/2026 through 12/31/2026"}})
      .row({{50, "Beginning balance"}, {400, "$1,000.00"}})
      .row({{50, "Ending balance"}, {400, "$1,150.00"}})
      .row({{50, "Date"}, {100, "Description"}, {400, "Amount"}})
      .row({{50, "12/05"}, {100, "Web page design"}, {400, "100.00"}})
      .row({{50, "12/06"}, {100, "Member FDIC rebate"}, {400, "50.00"}})
      .row({{50, "Total deposits"}, {400, "$150.00"}});
  return b;
}

// The same statement with two span anchors must report the same boxes around each printed figure,
// shifted only by the anchor's rise and fall.
TEST(ParseStatementEndToEnd, FiguresKeepWhereTheyWerePrinted) {
  struct Case {
    std::string name;
    SpanAnchor anchor;
    double rise;  // how far a box reaches above the span's y
    double fall;  // and below it
  };
  const Case cases[] = {
      {"spans on their baseline", SpanAnchor::kBaseline, 10, 2.5},
      {"words hanging from their top", SpanAnchor::kTop, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatementResult s =
        parse_statement(small_statement().spans(), "s.pdf", std::nullopt, c.anchor);
    // Rows are 14 points apart from y 60; widths are 5 points a byte.
    auto box = [&](double x0, double y, double x1) {
      // Worked numbers: the 12/05 row is the fifth, at y 60 + 4 × 14 = 116. Its row box ends at x
      // 430 because "100.00" is 6 bytes from x 400. On the baseline, box(50, 116, 430) is {50,
      // 106, 430, 118.5}.
      return SourceBox{x0, y - c.rise, x1, y + c.fall};
    };
    ASSERT_EQ(s.transactions.size(), 2u);
    // Each PrintedSource holds the page, a box from x 50 for the whole row, and a box from x 400
    // for the amount alone.
    EXPECT_EQ(s.transactions[0].source, (PrintedSource{1, box(50, 116, 430), box(400, 116, 430)}));
    EXPECT_EQ(s.transactions[1].source, (PrintedSource{1, box(50, 130, 425), box(400, 130, 425)}));
    ASSERT_TRUE(s.metadata.beginning_balance_source);
    EXPECT_EQ(s.metadata.beginning_balance_source->printed,
              (PrintedSource{1, box(50, 74, 445), box(400, 74, 445)}));
    ASSERT_TRUE(s.metadata.ending_balance_source);
    EXPECT_EQ(s.metadata.ending_balance_source->printed,
              (PrintedSource{1, box(50, 88, 445), box(400, 88, 445)}));
    ASSERT_TRUE(s.metadata.evidence);
    EXPECT_TRUE(s.metadata.evidence->table_found);
    // The "Total deposits" line is kept as a credits total of 15000 cents, boxed at y 144.
    EXPECT_EQ(
        s.metadata.evidence->printed_totals,
        (std::vector<PrintedTotal>{{PrintedTotalKind::kCredits, 15000, "Total deposits",
                                    PrintedSource{1, box(50, 144, 435), box(400, 144, 435)}}}));
    EXPECT_TRUE(s.reconciliation.reconciled);
  }
}

// Dated lines stay transactions even when they contain "Member FDIC" or "Customer service". Only
// the undated "Page 1 of 2" and "Member FDIC" lines are counted as noise.
TEST(ParseStatementEndToEnd, DatedRowsAreNoPageFurniture) {
  testing::SpanBuilder b;
  b.row({{50, "12/05"}, {100, "Web page design"}, {400, "500.00"}})
      .row({{50, "12/06"}, {100, "Member FDIC assessment"}, {400, "2.00"}})
      .row({{50, "12/07"}, {100, "Customer service: refund"}, {400, "3.00"}})
      .row({{50, "Page 1 of 2"}})
      .row({{50, "Member FDIC"}});
  const StatementResult s = parse_statement(b.spans(), "x.pdf");
  std::vector<std::string> descriptions;
  for (const Transaction& tx : s.transactions)
    descriptions.push_back(tx.description);
  EXPECT_EQ(descriptions, (std::vector<std::string>{"Web page design", "Member FDIC assessment",
                                                    "Customer service: refund"}));
  EXPECT_EQ(s.metadata.filtered_noise_lines, 2u);
}

// The no-activity warning is expected only when there is no table and equal balances are printed
// on separate lines. Differing balances, an empty table, or one value under both labels must not
// raise it.
TEST(ParseStatementEndToEnd, AMonthWithoutActivity) {
  struct Case {
    std::string name;
    std::vector<std::vector<testing::Cell>> rows;
    bool quiet;
  };
  const Case cases[] = {
      {"no table and two equal balances printed apart",
       {{{50, "Beginning balance"}, {400, "$1,000.00"}},
        {{50, "Ending balance"}, {400, "$1,000.00"}}},
       true},
      {"balances that differ",
       {{{50, "Beginning balance"}, {400, "$1,000.00"}}, {{50, "Ending balance"}, {400, "$9.00"}}},
       false},
      {"a table without rows",
       {{{50, "Beginning balance"}, {400, "$1,000.00"}},
        {{50, "Date"}, {100, "Description"}, {400, "Amount"}},
        {{50, "Ending balance"}, {400, "$1,000.00"}}},
       false},
      {"one value for both balances",
       {{{50, "Beginning balance"}, {200, "Ending balance"}, {400, "$1,000.00"}}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SpanBuilder b;
    for (const std::vector<testing::Cell>& row : c.rows)
      b.row(row);
    const StatementResult s = parse_statement(b.spans(), "quiet.pdf");
    // The warning is looked up among all warnings by value, so its position in the list does not
    // matter.
    const bool warned =
        std::find(s.warnings.begin(), s.warnings.end(), kNoActivityWarning) != s.warnings.end();
    EXPECT_EQ(warned, c.quiet);
  }
}

// NaN and infinite coordinates, invalid UTF-8, page numbers at the top of uint32 and 100 000 spans
// on one line must each still yield a statement. That statement keeps the file name and at least
// one warning.
TEST(ParseStatementEndToEnd, HostileInputStillGivesAStatement) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::vector<PageSpan> one_long_line;
  // Spans sit 10 points apart along x with "1.00" on every seventh, and a dated span is added at x
  // 0, left of all of them.
  for (int i = 0; i < 100'000; ++i) {
    one_long_line.push_back(PageSpan{1, 10.0 * i, 100, 8, 10, i % 7 == 0 ? "1.00" : "x"});
  }
  one_long_line.push_back(PageSpan{1, 0, 100, -1, 10, "01/02"});
  struct Case {
    std::string name;
    std::vector<PageSpan> spans;
  };
  const std::vector<Case> cases = {
      {"non-finite positions and sizes",
       {{1, kNaN, 100, -1, 10, "01/02 Coffee"},
        {1, 400, kNaN, kNaN, kNaN, "3.00"},
        {1, kInf, -kInf, -5, -5, "Deposits"},
        {1, 50, 100, 1e308, 1e308, "Ending Balance 1.00"}}},
      {"invalid UTF-8 and control characters",
       {{1, 50, 100, -1, 10, "01/02 \xFF\xFE\x01\x02 Caf\xC3"},
        {1, 400, 100, -1, 10,
         "\x7F"
         "3.00"}}},
      {"huge page numbers",
       {{UINT32_MAX, 50, 100, -1, 10, "01/02 Coffee"},
        {UINT32_MAX, 400, 100, -1, 10, "3.00"},
        {UINT32_MAX - 1, 50, 100, -1, 10, "Statement"}}},
      {"100 000 spans on one line", one_long_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatementResult s = parse_statement(c.spans, "x.pdf");
    EXPECT_EQ(s.metadata.file_name, "x.pdf");
    // No hostile case may come through silently; each must carry a warning.
    EXPECT_FALSE(s.warnings.empty());
    // Same input, same bytes; the writer replaces invalid UTF-8 rather than failing.
    EXPECT_EQ(write_json(to_json(s)), write_json(to_json(parse_statement(c.spans, "x.pdf"))));
  }
}

}  // namespace
}  // namespace tallyvale
