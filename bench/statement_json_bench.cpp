// Speed of the statement's JSON round trip, which the page pays after every edit: a merged
// 12,000-row statement read, reconciled and written again. Run with `make bench`.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

#include "allocation_counter.h"
#include "tallyvale/entry.h"
#include "tallyvale/parse.h"
#include "tallyvale/records_json.h"

namespace {

using namespace tallyvale;

// 12,000 rows over 12 files: 1,000 rows a month.
constexpr std::size_t kRows = 12'000;
constexpr std::size_t kFiles = 12;

std::string two_digits(std::size_t value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

// Twelve monthly files merged into one, as the page holds them: payees with the occasional
// check number or reference, a printed running balance on most rows and a few edited rows.
StatementResult merged_statement() {
  constexpr const char* kPayees[] = {"ACH PAYROLL BLUEFIN LABS", "ONLINE TRANSFER TO SAV 4417",
                                     "HARBOR LANE COFFEE",       "CHECK # 1043",
                                     "STRIPE TRANSFER",          "AMAZON WEB SERVICES"};
  StatementResult s;
  s.metadata.file_name = "merged-12files.pdf";
  s.metadata.account_label = "Business Checking";
  s.metadata.period_start = "2026-01-01";
  s.metadata.period_end = "2026-12-28";
  // 12,000 rows at 40 a page make 300 pages.
  s.metadata.page_count = kRows / 40;
  s.metadata.filtered_noise_lines = 864;
  s.transactions.reserve(kRows);
  int64_t balance = 4'812'250;
  for (std::size_t i = 0; i < kRows; ++i) {
    // Month is i * 12 / 12,000 + 1, so i = 999 is month 1 and i = 1,000 is month 2.
    const std::size_t month = i * kFiles / kRows + 1;
    Transaction tx;
    tx.id = transaction_id(i + 1);
    tx.page = static_cast<uint32_t>(i / 40 + 1);
    // Line indexes run from 4 to 43, as if three header lines came first on each page.
    tx.line_index = static_cast<uint32_t>(i % 40 + 4);
    tx.date = "2026-" + two_digits(month) + "-" + two_digits(i % 28 + 1);
    tx.raw_date = std::to_string(month) + "/" + std::to_string(i % 28 + 1);
    tx.payee = kPayees[i % std::size(kPayees)];
    tx.description = tx.payee;
    tx.section = i % 5 == 0 ? "Deposits and Additions" : "Transactions";
    // One row in six carries a check number, such as "1003" for i = 3. One in nine carries a
    // reference.
    if (i % 6 == 3) tx.check_number = std::to_string(1000 + i);
    if (i % 9 == 0) tx.reference = "REF" + std::to_string(i * 7919);
    // Every fifth row is a deposit of 250,000 cents plus its index. The others are debits of 4,321
    // plus 17 times i % 97, so debits vary between 4,321 and 5,953.
    tx.amount_cents = i % 5 == 0 ? 250'000 + static_cast<int64_t>(i)
                                 : -(4'321 + 17 * static_cast<int64_t>(i % 97));
    tx.direction = direction_of(tx.amount_cents);
    balance += tx.amount_cents;
    // Every tenth row (i % 10 == 9) has no printed running balance.
    if (i % 10 != 9) tx.running_balance_cents = balance;
    tx.source_file = "m" + two_digits(month) + ".pdf";
    // Rows 0, 250, 500 and so on are marked edited: 48 rows in all.
    tx.edited = i % 250 == 0;
    s.transactions.push_back(std::move(tx));
  }
  // The statement is reconciled before it is returned, so the JSON written from it carries a
  // filled reconciliation.
  return reconcile_statement(std::move(s));
}

const std::string& merged_statement_json() {
  // A function-local static, built on first use and then shared by the reconcile and read
  // benchmarks and by the write benchmark's byte count.
  static const std::string text = write_json(to_json(merged_statement()));
  return text;
}

void BM_ReconcileStatementJson(benchmark::State& state) {
  const std::string& input = merged_statement_json();
  const long before = bench::allocation_count();
  for (auto _ : state)
    benchmark::DoNotOptimize(reconcile_statement_json(input));
  bench::report_allocations_per_call(state, before, 1);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_ReconcileStatementJson)->Unit(benchmark::kMillisecond);

void BM_ReadStatementJson(benchmark::State& state) {
  const std::string& input = merged_statement_json();
  const long before = bench::allocation_count();
  for (auto _ : state)
    benchmark::DoNotOptimize(read_statement(input));
  bench::report_allocations_per_call(state, before, 1);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
BENCHMARK(BM_ReadStatementJson)->Unit(benchmark::kMillisecond);

void BM_WriteStatementJson(benchmark::State& state) {
  // The write benchmark starts from the struct, so only writing is timed.
  const StatementResult statement = merged_statement();
  const long before = bench::allocation_count();
  for (auto _ : state)
    benchmark::DoNotOptimize(write_json(statement));
  bench::report_allocations_per_call(state, before, 1);
  // Bytes are credited at the length of the cached JSON text.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(merged_statement_json().size()));
}
BENCHMARK(BM_WriteStatementJson)->Unit(benchmark::kMillisecond);

}  // namespace
