// Speed of the five export writers on a 12 000-row statement (goal: all five together under
// 100 ms). Run with `make bench`; bench/xlsx_vs_zip9.sh compares the workbook's size with zip -9.
#include <benchmark/benchmark.h>

#include <string>

#include "tallyvale/csv_export.h"
#include "tallyvale/iif_export.h"
#include "tallyvale/qbo_export.h"
#include "tallyvale/xlsx_export.h"

namespace {

using namespace tallyvale;

// With 12 000 rows, the month formula i * 12 / kRows + 1 gives each month 1 000 consecutive rows.
constexpr std::size_t kRows = 12'000;

// Realistic text: payees and descriptions of varying length, some checks and references,
// characters that need escaping or quoting, running balances on most rows.
StatementResult large_statement() {
  const char* const payees[] = {"AMAZON WEB SERVICES", "Payroll ACME Café & Co", "AT&T <Wireless>",
                                "Office Depot #221",   "O'Brien Properties",     "Stripe Transfer",
                                "Zürich Versicherung", "Shell Oil 5741"};
  StatementResult s;
  s.metadata.file_name = "Chase Jan 2026 Statement.pdf";
  s.metadata.bank_name = "Chase";
  s.metadata.account_label = "Total Business Checking";
  s.metadata.account_last4 = "4821";
  s.metadata.period_start = "2026-01-01";
  s.metadata.period_end = "2026-12-31";
  s.metadata.beginning_balance_cents = 10'000'000;
  int64_t balance = 10'000'000;
  for (std::size_t i = 0; i < kRows; ++i) {
    Transaction tx;
    tx.id = transaction_id(i + 1);
    tx.page = static_cast<uint32_t>(i / 40 + 1);
    tx.line_index = static_cast<uint32_t>(i % 40 + 1);
    // The last row, i = 11 999, gives 11 999 * 12 / 12 000 = 11, so month 12. The day stays in
    // 1..28, so every date is valid in every month.
    const int month = static_cast<int>(i * 12 / kRows) + 1;
    const int day = static_cast<int>(i % 28) + 1;
    // Month and day are zero-padded: month 3, day 7 gives "2026-03-07", and raw_date keeps
    // "03-07".
    tx.date = "2026-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "-" +
              std::string(day < 10 ? "0" : "") + std::to_string(day);
    tx.raw_date = tx.date.substr(5);
    tx.payee = payees[i % std::size(payees)];
    tx.description = tx.payee + ", ref " + std::to_string(100000 + i * 7) + " card ending 4821";
    tx.section = i % 3 == 0 ? "Deposits and Additions" : "Electronic Withdrawals";
    // Rows with i % 3 == 0 are deposits of 250 000 to 250 096 cents. The others are withdrawals of
    // 4 510 to 9 509 cents, since i % 5000 is at most 4 999.
    tx.amount_cents = i % 3 == 0 ? 250'000 + static_cast<int64_t>(i % 97)
                                 : -4'510 - static_cast<int64_t>(i % 5000);
    // Every 17th row gets a check number and every 5th a reference, so both optional fields are
    // exercised alongside empty ones.
    if (i % 17 == 0) tx.check_number = std::to_string(1000 + i);
    if (i % 5 == 0) tx.reference = "PPD " + std::to_string(8800 + i);
    balance += tx.amount_cents;
    // The balance advances on every row but is stored only when i % 10 != 0, so one row in ten has
    // no running balance.
    if (i % 10 != 0) tx.running_balance_cents = balance;
    // Adding i * 7919 to 10^18 gives each row a distinct 19-digit number, well inside unsigned
    // long long.
    tx.fitid = "TV" + std::to_string(1'000'000'000'000'000'000ULL + i * 7919);
    tx.source_file = s.metadata.file_name;
    s.transactions.push_back(std::move(tx));
  }
  // The ending balance is the beginning balance plus every amount, so the statement and the
  // reconciliation agree.
  s.metadata.ending_balance_cents = balance;
  s.reconciliation.statement_ending_balance_cents = balance;
  return s;
}

// The function-local static builds the statement once, on the first call. Every benchmark after
// that shares it read-only.
const StatementResult& statement() {
  static const StatementResult s = large_statement();
  return s;
}

void BM_ExportStandardCsv(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(export_standard_csv(statement()));
  // The byte count comes from one extra export after the timed loop, so the untimed size lands in
  // the report.
  state.counters["bytes"] = static_cast<double>(export_standard_csv(statement()).content.size());
}
BENCHMARK(BM_ExportStandardCsv)->Unit(benchmark::kMillisecond);

void BM_ExportXeroCsv(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(export_xero_csv(statement()));
  state.counters["bytes"] = static_cast<double>(export_xero_csv(statement()).content.size());
}
BENCHMARK(BM_ExportXeroCsv)->Unit(benchmark::kMillisecond);

void BM_ExportQbo(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(export_qbo(statement()));
  state.counters["bytes"] = static_cast<double>(export_qbo(statement()).content.size());
}
BENCHMARK(BM_ExportQbo)->Unit(benchmark::kMillisecond);

void BM_ExportIif(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(export_iif(statement()));
  state.counters["bytes"] = static_cast<double>(export_iif(statement()).content.size());
}
BENCHMARK(BM_ExportIif)->Unit(benchmark::kMillisecond);

void BM_ExportAuditXlsx(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(export_audit_xlsx(statement()));
  // The workbook result exposes its output as bytes rather than content.
  state.counters["bytes"] = static_cast<double>(export_audit_xlsx(statement()).bytes.size());
}
BENCHMARK(BM_ExportAuditXlsx)->Unit(benchmark::kMillisecond);

// The goal: all five files of one statement, as the Watch Folder writes them.
void BM_ExportAllFive(benchmark::State& state) {
  // One iteration runs all five writers on the same statement. DoNotOptimize keeps each result
  // from being discarded.
  for (auto _ : state) {
    benchmark::DoNotOptimize(export_standard_csv(statement()));
    benchmark::DoNotOptimize(export_xero_csv(statement()));
    benchmark::DoNotOptimize(export_qbo(statement()));
    benchmark::DoNotOptimize(export_iif(statement()));
    benchmark::DoNotOptimize(export_audit_xlsx(statement()));
  }
  // Items are iterations times 12 000 rows, so the items-per-second figure counts statement rows
  // through all five writers.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRows));
}
BENCHMARK(BM_ExportAllFive)->Unit(benchmark::kMillisecond);

}  // namespace
