// Speed of amounts, dates and reconciliation. Run with `make bench`; nothing here is a test.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "allocation_counter.h"
#include "tallyvale/amount.h"
#include "tallyvale/date.h"
#include "tallyvale/reconcile.h"

namespace {

using namespace tallyvale;

// Amount cells with commas, dollar signs, parentheses, a trailing minus, a Unicode minus sign, CR
// and a currency code, alongside cells such as "12/05" and "ACH DEBIT" that are not plain amounts.
constexpr std::string_view kAmountCells[] = {
    "1,234.56",    "$1,234.56", "(1,234.56)", "1,234.56-", "-$45.00",   "100.00 CR",
    "\u221245.00", "USD 5",     "1234",       "12/05",     "ACH DEBIT", "14,950.00",
};

void BM_ParseAmount(benchmark::State& state) {
  const long before = bench::allocation_count();
  for (auto _ : state) {
    for (std::string_view cell : kAmountCells)
      benchmark::DoNotOptimize(parse_amount(cell));
  }
  // Allocations are reported against the twelve parse calls that each iteration makes.
  bench::report_allocations_per_call(state, before, std::size(kAmountCells));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kAmountCells)));
}
BENCHMARK(BM_ParseAmount);

void BM_ParseRowDate(benchmark::State& state) {
  // Month and day forms without a year, forms with a full year, and a plain word.
  constexpr std::string_view kDates[] = {"12/28",      "01/03",      "Jan 3",        "Dec 30,",
                                         "12/15/2026", "2026-12-15", "Dec 15, 2026", "ACH"};
  // The period runs from December into January, so the yearless dates fall on both sides of a year
  // boundary.
  const auto period = StatementPeriod{*make_date(2026, 12, 1), *make_date(2027, 1, 31)};
  // Wrapped once outside the loop, so no optional is built per call.
  const std::optional<StatementPeriod> maybe_period = period;
  const long before = bench::allocation_count();
  for (auto _ : state) {
    for (std::string_view text : kDates) {
      benchmark::DoNotOptimize(parse_row_date(text, maybe_period, 2027));
    }
  }
  bench::report_allocations_per_call(state, before, std::size(kDates));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kDates)));
}
BENCHMARK(BM_ParseRowDate);

// Rows alternate like the merge bench's: every third is a credit of 12,345 and the rest are debits
// of 4,321, at 40 rows a page.
std::vector<Transaction> synthetic_transactions(std::size_t count) {
  std::vector<Transaction> transactions(count);
  int64_t balance = 1'000'000;
  for (std::size_t i = 0; i < count; ++i) {
    Transaction& tx = transactions[i];
    tx.id = transaction_id(i + 1);
    tx.page = static_cast<uint32_t>(i / 40 + 1);
    tx.line_index = static_cast<uint32_t>(i % 40 + 1);
    tx.amount_cents = (i % 3 == 0) ? 12'345 : -4'321;
    balance += tx.amount_cents;
    // Every thousandth printed balance is off by a cent, so the walk also builds messages.
    tx.running_balance_cents = (i % 1000 == 999) ? balance + 1 : balance;
  }
  return transactions;
}

void BM_Reconcile(benchmark::State& state) {
  const auto transactions = synthetic_transactions(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(reconcile(1'000'000, 0, transactions));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Reconcile)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
