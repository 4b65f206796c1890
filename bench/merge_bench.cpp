// Speed of merging a year of monthly statements: the engine call and its JSON entry.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "allocation_counter.h"
#include "tallyvale/entry.h"
#include "tallyvale/merge.h"
#include "tallyvale/records_json.h"

namespace {

using namespace tallyvale;

// Twelve months of 1,000 rows make the 12,000 items that each timed merge call is credited with.
constexpr std::size_t kMonths = 12;
constexpr std::size_t kRowsPerMonth = 1000;
// Each month after the first repeats this many of the previous month's last rows, so eleven month
// boundaries carry 220 repeated rows in all.
constexpr std::size_t kOverlapRows = 20;

// Twelve continuous months; the last rows of each month are printed again at the top of the
// next one, as overlapping downloads do, so the duplicate hints have work to do.
std::vector<StatementResult> year_of_statements() {
  constexpr const char* kPayees[] = {"AMAZON WEB SERVICES", "PAYROLL ACME CORP", "STARBUCKS #1043",
                                     "ACH PAYMENT - RENT",  "CHECK # 1043",      "STRIPE TRANSFER"};
  std::vector<StatementResult> statements(kMonths);
  int64_t balance = 1'000'000;
  for (std::size_t m = 0; m < kMonths; ++m) {
    StatementResult& s = statements[m];
    // Months below ten get a leading zero: m = 0 gives "2026-01" and m = 9 gives "2026-10".
    const std::string month = (m < 9 ? "2026-0" : "2026-") + std::to_string(m + 1);
    s.metadata.file_name = "statement-" + month + ".pdf";
    s.metadata.period_start = month + "-01";
    s.metadata.period_end = month + "-28";
    s.metadata.beginning_balance_cents = balance;
    // 1,000 rows at 40 a page make 25 pages, the same split that tx.page uses below.
    s.metadata.page_count = kRowsPerMonth / 40;
    for (std::size_t i = 0; i < kRowsPerMonth; ++i) {
      Transaction tx;
      tx.id = transaction_id(i + 1);
      tx.page = static_cast<uint32_t>(i / 40 + 1);
      tx.line_index = static_cast<uint32_t>(i % 40 + 1);
      // Days run from 10 to 27 (10 + i % 18), so every row falls inside the month's "-01" to "-28"
      // period.
      tx.date = month + "-" + std::to_string(10 + i % 18);
      tx.raw_date = tx.date.substr(5);
      tx.description = std::string(kPayees[i % std::size(kPayees)]) + " " + std::to_string(i);
      tx.payee = kPayees[i % std::size(kPayees)];
      tx.section = "Transactions";
      // Every third row is a credit of 12,345 cents plus its index and the rest are debits of
      // 4,321. The balance carries across months, so each month begins at the previous month's
      // ending balance.
      tx.amount_cents = (i % 3 == 0) ? 12'345 + static_cast<int64_t>(i) : -4'321;
      tx.direction = direction_of(tx.amount_cents);
      balance += tx.amount_cents;
      tx.running_balance_cents = balance;
      tx.fitid = "TV00000000000000000000";
      tx.source_file = s.metadata.file_name;
      s.transactions.push_back(std::move(tx));
    }
    s.metadata.ending_balance_cents = balance;
  }
  // Only date, description and amount are copied. Ids, pages, running balances and source file
  // stay the month's own, so the repeated rows match their originals on those three fields alone.
  for (std::size_t m = 1; m < kMonths; ++m) {
    const std::vector<Transaction>& previous = statements[m - 1].transactions;
    for (std::size_t i = 0; i < kOverlapRows; ++i) {
      // Index 980 + i, one of the previous month's last 20 rows. Month 2's row 0 takes month 1's
      // row 980.
      const Transaction& printed = previous[kRowsPerMonth - kOverlapRows + i];
      Transaction& again = statements[m].transactions[i];
      again.date = printed.date;
      again.description = printed.description;
      again.amount_cents = printed.amount_cents;
    }
  }
  return statements;
}

void BM_MergeYear(benchmark::State& state) {
  const std::vector<StatementResult> statements = year_of_statements();
  // Taken after the statements are built, so their allocations are not counted against the merge.
  const long before = bench::allocation_count();
  for (auto _ : state) {
    // The copy is made outside the timed span; it is needed because the merge consumes its input
    // by value.
    state.PauseTiming();
    std::vector<StatementResult> input = statements;  // the merge takes its statements by value
    state.ResumeTiming();
    benchmark::DoNotOptimize(merge_statements(std::move(input)));
  }
  bench::report_allocations_per_call(state, before, 1);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kMonths * kRowsPerMonth));
}
BENCHMARK(BM_MergeYear)->Unit(benchmark::kMillisecond);

// What the page pays: read the JSON array, merge, write the MergeResult JSON.
void BM_MergeYearJson(benchmark::State& state) {
  // The JSON text is built once from each statement's to_json, so only merge_statements_json is
  // timed. Throughput is the input text's byte count.
  OrderedJson array = OrderedJson::array();
  for (const StatementResult& s : year_of_statements())
    array.push_back(to_json(s));
  const std::string input = write_json(array);
  for (auto _ : state)
    benchmark::DoNotOptimize(merge_statements_json(input));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_MergeYearJson)->Unit(benchmark::kMillisecond);

}  // namespace
