/*
 * Tests money formatting and reconciliation. reconcile checks beginning balance plus credits minus
 * debits against the statement's ending balance, then walks the per-row running balances to flag
 * mismatched rows. decide_reconciliation also weighs where each balance, row and printed total was
 * read from in a PDF. All money is int64 cents. A sum that would leave that range makes the result
 * unreconciled with a fixed overflow status instead of wrapping.
 */
#include "tallyvale/reconcile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "statement_builder.h"

namespace tallyvale {
namespace {

using testing::derived_balance;
using testing::evidence_of;
using testing::make_transaction;
using testing::printed_at;
using testing::printed_balance;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// kMin prints its full magnitude, one cent more than kMax's, even though that value cannot be
// negated within int64.
TEST(FormatMoney, GroupsDollarsAndKeepsTwoCentDigits) {
  struct Case {
    int64_t cents;
    std::string_view expected;
  };
  const Case cases[] = {
      {0, "$0.00"},
      {5, "$0.05"},
      {-5, "-$0.05"},
      {4250, "$42.50"},
      {99999, "$999.99"},
      {100000, "$1,000.00"},
      {-123456789, "-$1,234,567.89"},
      {kMax, "$92,233,720,368,547,758.07"},
      {kMin, "-$92,233,720,368,547,758.08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cents);
    EXPECT_EQ(format_money(c.cents), c.expected);
  }
}

// Gives each row an id through number_transactions; the third row becomes tx-0003, as a later test
// checks.
std::vector<Transaction> numbered(std::vector<Transaction> transactions) {
  testing::number_transactions(transactions);
  return transactions;
}

TEST(Reconcile, StatusFollowsBalancesTotalsAndRows) {
  struct Case {
    std::string_view name;
    std::optional<int64_t> beginning;
    std::optional<int64_t> ending;
    std::vector<Transaction> transactions;
    bool reconciled;
    int64_t discrepancy;
    std::string_view status;
  };
  // The discrepancy is computed minus statement ending: 130000 - 125000 = 5000, shown as $50.00,
  // and 5000 - 6000 = -1000. A missing ending is unreconciled with a zero discrepancy. None of
  // these rows carry a running balance, so no rows are flagged.
  const Case cases[] = {
      {"endings agree", 100000, 130000,
       numbered({make_transaction(50000), make_transaction(-20000)}), true, 0,
       "RECONCILED \u00b7 $1,000.00 + $500.00 \u2212 $200.00 = $1,300.00 ($0.00 variance)"},
      {"endings differ", 100000, 125000,
       numbered({make_transaction(50000), make_transaction(-20000)}), false, 5000,
       "DISCREPANCY $50.00 \u00b7 Computed ending $1,300.00 differs from statement ending "
       "$1,250.00."},
      {"ending missing", 100000, std::nullopt, numbered({make_transaction(50000)}), false, 0,
       "Statement beginning or ending balance missing \u2014 enter header balances to verify "
       "reconciliation."},
      {"no transactions",
       5000,
       5000,
       {},
       true,
       0,
       "RECONCILED \u00b7 $50.00 + $0.00 \u2212 $0.00 = $50.00 ($0.00 variance)"},
      {"no transactions, ending differs",
       5000,
       6000,
       {},
       false,
       -1000,
       "DISCREPANCY -$10.00 \u00b7 Computed ending $50.00 differs from statement ending $60.00."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReconciliationSummary s = reconcile(c.beginning, c.ending, c.transactions);
    EXPECT_EQ(s.reconciled, c.reconciled);
    EXPECT_EQ(s.discrepancy_cents, c.discrepancy);
    EXPECT_EQ(s.status_message, c.status);
    EXPECT_FALSE(s.has_running_balance);
    EXPECT_TRUE(s.discrepancy_rows.empty());
  }
}

// With no statement ending, statement_ending_balance_cents takes the computed 130000 and
// has_statement_balances is false. The zero row adds to neither total.
TEST(Reconcile, TotalsAndMissingEnding) {
  const auto s =
      reconcile(100000, std::nullopt,
                {make_transaction(50000), make_transaction(-20000), make_transaction(0)});
  EXPECT_EQ(s.beginning_balance_cents, 100000);
  EXPECT_EQ(s.total_credits_cents, 50000);
  EXPECT_EQ(s.total_debits_cents, 20000);
  EXPECT_EQ(s.net_change_cents, 30000);
  EXPECT_EQ(s.computed_ending_balance_cents, 130000);
  EXPECT_EQ(s.statement_ending_balance_cents, 130000);
  EXPECT_FALSE(s.has_statement_balances);
}

// The walk from 100000 gives 150000 and 130000, both matching. Row 2 expects 130000 - 10000 =
// 120000, but 115750 is printed, so the delta (actual minus expected) is -4250. The walk then
// resumes from the printed 115750, so row 3 matches at 110750. The endings agree (115000), yet one
// flagged row keeps the statement unreconciled.
TEST(Reconcile, RunningBalanceWalkPinpointsOneRowAndResynchronises) {
  auto transactions =
      numbered({make_transaction(50000, 150000), make_transaction(-20000, 130000),
                make_transaction(-10000, 115750, 1, 12), make_transaction(-5000, 110750)});
  const ReconciliationSummary s = reconcile(100000, 115000, transactions);
  ASSERT_EQ(s.discrepancy_rows.size(), 1u);
  const RowDiscrepancy& row = s.discrepancy_rows[0];
  EXPECT_EQ(row.transaction_id, "tx-0003");
  EXPECT_EQ(row.row_index, 2u);
  EXPECT_EQ(row.page, 1u);
  EXPECT_EQ(row.line_index, 12u);
  EXPECT_EQ(row.expected_balance_cents, 120000);
  EXPECT_EQ(row.actual_balance_cents, 115750);
  EXPECT_EQ(row.delta_cents, -4250);
  EXPECT_EQ(row.message,
            "Page 1 line 12: expected balance $1,200.00 but statement shows $1,157.50 (delta "
            "-$42.50).");
  EXPECT_EQ(s.discrepancy_cents, 0);
  EXPECT_TRUE(s.has_running_balance);
  EXPECT_FALSE(s.reconciled);
  EXPECT_EQ(s.status_message,
            "DISCREPANCY $0.00 \u00b7 1 mismatched running-balance row(s) pinpointed for review.");
}

// Row 0 expects 1000 but shows 99999 and is flagged, and the walk resumes from 99999. Row 1 has no
// balance, so it is not checked, but its -500 still carries forward. Row 2 then expects 99699 and
// matches.
TEST(Reconcile, RowsWithoutRunningBalanceNeitherCheckNorResynchronise) {
  auto transactions = numbered({make_transaction(1000, 99999), make_transaction(-500),
                                make_transaction(200, 99999 - 500 + 200)});
  const ReconciliationSummary s = reconcile(0, 700, transactions);
  ASSERT_EQ(s.discrepancy_rows.size(), 1u);
  EXPECT_EQ(s.discrepancy_rows[0].row_index, 0u);
}

// Row 0 is expected at 0 - 2000 = -2000 but shows 8000, a delta of 10000. After resuming from
// 8000, row 1 matches. A missing beginning still produces the missing-balance status, even though
// the ending is present.
TEST(Reconcile, MissingBeginningStartsTheWalkFromZero) {
  auto transactions = numbered({make_transaction(-2000, 8000), make_transaction(-1000, 7000)});
  const ReconciliationSummary s = reconcile(std::nullopt, 7000, transactions);
  ASSERT_EQ(s.discrepancy_rows.size(), 1u);
  EXPECT_EQ(s.discrepancy_rows[0].expected_balance_cents, -2000);
  EXPECT_EQ(s.discrepancy_rows[0].delta_cents, 10000);
  EXPECT_EQ(s.status_message,
            "Statement beginning or ending balance missing \u2014 enter header balances to verify "
            "reconciliation.");
}

constexpr std::string_view kOverflowStatus =
    "Amounts too large to add up exactly: the totals do not fit in 64-bit cents.";

TEST(Reconcile, MoneyBeyond64BitCentsIsNeverReconciled) {
  struct Case {
    std::string_view name;
    std::optional<int64_t> beginning;
    std::optional<int64_t> ending;
    std::vector<Transaction> transactions;
    std::size_t discrepancy_rows;
  };
  // Where each case leaves the range: a debit of kMin, whose magnitude does not fit in the debit
  // total; debits of kMax + 3; kMax + 1 for beginning plus net change; kMax - kMin for the
  // discrepancy; a running balance of kMax + 1 while the totals fit; and a delta of kMin - kMax.
  // In the last case, row 0 (expected 100, shown 50) is flagged before row 1 overflows, and that
  // flag is kept.
  const Case cases[] = {
      // Wrapped, these three deposits add up to $0.00 and the statement looked reconciled.
      {"deposits summing to 2^64 cents", 0, 0,
       numbered({make_transaction(kMax), make_transaction(kMax), make_transaction(2)}), 0},
      {"a debit of the most negative amount", 0, kMin, numbered({make_transaction(kMin)}), 0},
      {"debits beyond the range", 0, 2, numbered({make_transaction(-kMax), make_transaction(-3)}),
       0},
      {"beginning plus net change", kMax, kMin, numbered({make_transaction(1)}), 0},
      {"computed minus statement ending", kMax, kMin, {}, 0},
      {"running balance beyond the range while totals fit", kMax, kMax,
       numbered({make_transaction(1, kMin), make_transaction(-1, kMax)}), 0},
      {"delta beyond the range", 0, kMax, numbered({make_transaction(kMax, kMin)}), 0},
      {"exact rows before the overflow stay", 0, 0,
       numbered({make_transaction(100, 50), make_transaction(kMax, kMax)}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReconciliationSummary s = reconcile(c.beginning, c.ending, c.transactions);
    EXPECT_FALSE(s.reconciled);
    EXPECT_EQ(s.status_message, kOverflowStatus);
    EXPECT_EQ(s.discrepancy_rows.size(), c.discrepancy_rows);
  }
}

// Credits of kMax + kMax clamp to kMax, and the kMin debit's magnitude clamps to kMax. That leaves
// a net change of 0, yet the result is still not reconciled.
TEST(Reconcile, OverflowingTotalsClampToTheEndOfTheRange) {
  const ReconciliationSummary s =
      reconcile(0, 0, {make_transaction(kMax), make_transaction(kMax), make_transaction(kMin)});
  EXPECT_EQ(s.total_credits_cents, kMax);
  EXPECT_EQ(s.total_debits_cents, kMax);
  EXPECT_EQ(s.net_change_cents, 0);
  EXPECT_FALSE(s.reconciled);
}

// The expected balance is 0 + 100 = 100, and the delta is 50 - 100 = -50, kept although the next
// row overflows.
TEST(Reconcile, ExactRowBeforeAnOverflowKeepsItsFigures) {
  const ReconciliationSummary s =
      reconcile(0, 0, numbered({make_transaction(100, 50), make_transaction(kMax, kMax)}));
  ASSERT_EQ(s.discrepancy_rows.size(), 1u);
  EXPECT_EQ(s.discrepancy_rows[0].expected_balance_cents, 100);
  EXPECT_EQ(s.discrepancy_rows[0].delta_cents, -50);
}

// From kMin, adding kMax gives -1, and subtracting kMax gives kMin; both are printed exactly.
// Every intermediate sum fits, so the statement reconciles.
TEST(Reconcile, SumsAtTheEdgesOfTheRangeStayExact) {
  const ReconciliationSummary s =
      reconcile(kMin, kMin, numbered({make_transaction(kMax, -1), make_transaction(-kMax, kMin)}));
  EXPECT_TRUE(s.reconciled);
  EXPECT_TRUE(s.discrepancy_rows.empty());
  EXPECT_EQ(s.status_message,
            "RECONCILED \u00b7 -$92,233,720,368,547,758.08 + $92,233,720,368,547,758.07 \u2212 "
            "$92,233,720,368,547,758.07 = -$92,233,720,368,547,758.08 ($0.00 variance)");
}

TEST(Reconcile, ZeroAmountCountsInNeitherTotal) {
  const auto s = reconcile(0, 0, {make_transaction(0)});
  EXPECT_EQ(s.total_credits_cents, 0);
  EXPECT_EQ(s.total_debits_cents, 0);
  EXPECT_TRUE(s.reconciled);
}

// A statement read from a PDF: $1,000.00 + $500.00 - $200.00 = $1,300.00, each figure with the
// place it was printed.
StatementResult read_statement() {
  StatementResult s;
  s.metadata.beginning_balance_cents = 100000;
  s.metadata.ending_balance_cents = 130000;
  s.metadata.beginning_balance_source = printed_balance(1, 100);
  s.metadata.ending_balance_source = printed_balance(1, 120);
  s.metadata.evidence = evidence_of(true);
  s.transactions = numbered({make_transaction(50000), make_transaction(-20000)});
  s.transactions[0].source = printed_at(1, 300);
  s.transactions[1].source = printed_at(1, 312);
  return s;
}

// Every total is placed at printed_at(2, 700), apart from the balances and rows.
PrintedTotal printed_total(PrintedTotalKind kind, int64_t value, std::string label) {
  return PrintedTotal{
      .kind = kind, .value = value, .label = std::move(label), .source = printed_at(2, 700)};
}

TEST(DecideReconciliation, WeighsTheEvidenceOfAStatementReadFromAPdf) {
  const std::string reconciled =
      "RECONCILED \u00b7 $1,000.00 + $500.00 \u2212 $200.00 = $1,300.00 ($0.00 variance)";
  struct Case {
    std::string name;
    std::function<void(StatementResult&)> change;
    bool reconciled;
    std::string status;
  };
  // Balances without a source (typed in) and balances derived from printed figures are accepted; a
  // balance derived from no printed figure is not. Two balances at nearly the same place (x0 moved
  // by 2) count as one printed value, but the same place in two merged files counts as two.
  // Contradicted totals or counts refuse reconciliation, and their message follows any discrepancy
  // message. With no rows, kNoRowsStatus wins unless both balances are missing or no table was
  // found. Without a table, equal balances reconcile unless one is typed in or both come from one
  // printed value.
  const Case cases[] = {
      {"rows, balances printed apart", [](StatementResult&) {}, true, reconciled},
      {"printed totals agree with the rows",
       [](StatementResult& s) {
         s.metadata.evidence->printed_totals = {
             printed_total(PrintedTotalKind::kCredits, 50000, "Total credits"),
             printed_total(PrintedTotalKind::kDebits, 20000, "Total debits"),
             printed_total(PrintedTotalKind::kCount, 2, "Number of items")};
       },
       true, reconciled},
      {"a balance typed in by the user",
       [](StatementResult& s) { s.metadata.ending_balance_source.reset(); }, true, reconciled},
      {"a balance derived from printed figures",
       [](StatementResult& s) {
         s.metadata.beginning_balance_source = derived_balance(
             "closing balance less the summary's terms", {printed_at(1, 120), printed_at(1, 140)});
       },
       true, reconciled},
      {"a balance derived from nothing printed",
       [](StatementResult& s) {
         s.metadata.beginning_balance_source = derived_balance("guessed", {});
       },
       false, "A balance was derived from no printed figure."},
      {"both balances from one printed value",
       [](StatementResult& s) {
         s.metadata.ending_balance_cents = 130000;
         s.metadata.ending_balance_source = printed_balance(1, 100);
         s.metadata.ending_balance_source->printed->amount.x0 += 2;  // estimated a little apart
       },
       false, std::string(kOneValueStatus)},
      {"the same place in two files of a merge",
       [](StatementResult& s) {
         s.metadata.beginning_balance_source->file = "jan.pdf";
         s.metadata.ending_balance_source = printed_balance(1, 100);
         s.metadata.ending_balance_source->file = "feb.pdf";
       },
       true, reconciled},
      {"a printed total the rows contradict",
       [](StatementResult& s) {
         s.metadata.evidence->printed_totals = {
             printed_total(PrintedTotalKind::kCredits, 54250, "Total credits")};
       },
       false, "\u201cTotal credits\u201d prints $542.50, but the rows read add up to $500.00."},
      {"a printed count the rows contradict",
       [](StatementResult& s) {
         s.metadata.evidence->printed_totals = {
             printed_total(PrintedTotalKind::kCount, 3, "Items")};
       },
       false, "\u201cItems\u201d prints 3, but 2 rows were read."},
      {"a contradicted total beside a discrepancy",
       [](StatementResult& s) {
         s.metadata.ending_balance_cents = 134250;
         s.metadata.evidence->printed_totals = {
             printed_total(PrintedTotalKind::kCredits, 54250, "Deposits")};
       },
       false,
       "DISCREPANCY -$42.50 \u00b7 Computed ending $1,300.00 differs from statement ending "
       "$1,342.50. \u201cDeposits\u201d prints $542.50, but the rows read add up to $500.00."},
      {"no rows read from a table",
       [](StatementResult& s) {
         s.transactions.clear();
         s.metadata.ending_balance_cents = 100000;
       },
       false, std::string(kNoRowsStatus)},
      {"no rows, balances apart and unequal", [](StatementResult& s) { s.transactions.clear(); },
       false, std::string(kNoRowsStatus)},
      {"no rows, no balances",
       [](StatementResult& s) {
         s.transactions.clear();
         s.metadata.beginning_balance_cents.reset();
         s.metadata.ending_balance_cents.reset();
       },
       false,
       "Statement beginning or ending balance missing \u2014 enter header balances to verify "
       "reconciliation."},
      {"a month without activity",
       [](StatementResult& s) {
         s.transactions.clear();
         s.metadata.ending_balance_cents = 100000;
         s.metadata.evidence->table_found = false;
       },
       true, "RECONCILED \u00b7 $1,000.00 + $0.00 \u2212 $0.00 = $1,000.00 ($0.00 variance)"},
      {"no table and one printed value for both balances",
       [](StatementResult& s) {
         s.transactions.clear();
         s.metadata.ending_balance_cents = 100000;
         s.metadata.ending_balance_source = s.metadata.beginning_balance_source;
         s.metadata.evidence->table_found = false;
       },
       false, std::string(kNoRowsStatus)},
      {"no table and a typed-in balance",
       [](StatementResult& s) {
         s.transactions.clear();
         s.metadata.ending_balance_cents = 100000;
         s.metadata.ending_balance_source.reset();
         s.metadata.evidence->table_found = false;
       },
       false, std::string(kNoRowsStatus)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes a fresh copy of the statement, so no change carries into the next case.
    StatementResult statement = read_statement();
    c.change(statement);
    const ReconciliationSummary s = decide_reconciliation(statement);
    EXPECT_EQ(s.reconciled, c.reconciled);
    EXPECT_EQ(s.status_message, c.status);
  }
}

TEST(DecideReconciliation, AStatementWithoutSourcesKeepsThePlainArithmetic) {
  StatementResult statement;
  statement.metadata.beginning_balance_cents = 5000;
  statement.metadata.ending_balance_cents = 5000;
  EXPECT_FALSE(carries_sources(statement));
  // Without any source, decide_reconciliation gives exactly reconcile's result. It therefore
  // reconciles a statement with no rows, where a statement read from a PDF gets kNoRowsStatus.
  EXPECT_EQ(decide_reconciliation(statement), reconcile(5000, 5000, {}));
  EXPECT_TRUE(decide_reconciliation(statement).reconciled);

  // One row that says where it was printed is enough to weigh the evidence.
  statement.transactions = numbered({make_transaction(0)});
  statement.transactions[0].source = printed_at(1, 300);
  EXPECT_TRUE(carries_sources(statement));
}

}  // namespace
}  // namespace tallyvale
