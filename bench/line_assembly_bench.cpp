// Speed of line assembly over a generated 300-page statement. Run with `make bench`.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "tallyvale/line_assembly.h"

namespace {

using namespace tallyvale;

std::string money(int64_t cents) {
  std::string units = std::to_string(cents / 100);
  for (std::size_t at = units.size(); at > 3; at -= 3)
    units.insert(at - 3, ",");
  const int64_t rest = cents % 100;
  return units + (rest < 10 ? ".0" : ".") + std::to_string(rest);
}

// Each page: a bank header, a column header row, forty rows of Date / Description (two spans) /
// Withdrawals or Deposits / Balance, and a "Page N of M" footer: about 63 000 spans for 300.
// Some producers emit a table column by column rather than row by row, which costs a full sort.
std::vector<PageSpan> generated_statement(uint32_t pages, bool column_by_column) {
  constexpr double kHeight = 9;
  std::vector<PageSpan> spans;
  spans.reserve(pages * 209);
  auto add = [&spans](uint32_t page, double x, double y, std::string text) {
    const double width = static_cast<double>(text.size()) * kHeight * 0.5;
    spans.push_back(PageSpan{page, x, y, width, kHeight, std::move(text)});
  };
  int64_t balance = 5'000'000;
  uint32_t row_number = 0;
  for (uint32_t page = 1; page <= pages; ++page) {
    add(page, 50, 40, "First Example Bank");
    add(page, 200, 40, "Business Checking Statement");
    add(page, 420, 40, "Account 000123456789");
    add(page, 50, 80, "Date");
    add(page, 90, 80, "Description");
    add(page, 300, 80, "Withdrawals");
    add(page, 380, 80, "Deposits");
    add(page, 480, 80, "Balance");
    for (uint32_t i = 0; i < 40; ++i, ++row_number) {
      const double y = 96 + i * 16.0 + (i % 3) * 0.4;
      const bool deposit = row_number % 7 == 0;
      const int64_t amount = 500 + (row_number * 7919) % 250'000;
      balance += deposit ? amount : -amount;
      add(page, 50, y, "01/" + std::to_string(10 + i % 18));
      add(page, 90, y, deposit ? "ACH CREDIT" : "CARD PURCHASE");
      add(page, 150, y,
          "MERCHANT " + std::to_string(row_number % 613) + " REF " +
              std::to_string(100'000 + row_number));
      add(page, deposit ? 380 : 300, y, money(amount));
      add(page, 480, y, money(balance));
    }
    add(page, 280, 770, "Page " + std::to_string(page) + " of " + std::to_string(pages));
    if (column_by_column) {
      const auto page_start = spans.end() - 209;
      std::stable_sort(page_start, spans.end(),
                       [](const PageSpan& a, const PageSpan& b) { return a.x < b.x; });
    }
  }
  return spans;
}

void BM_AssembleLines(benchmark::State& state) {
  const std::vector<PageSpan> spans =
      generated_statement(static_cast<uint32_t>(state.range(0)), state.range(1) != 0);
  const long before = bench::allocation_count();
  for (auto _ : state)
    benchmark::DoNotOptimize(assemble_lines(spans));
  bench::report_allocations_per_call(state, before, 1);
  state.counters["spans"] = static_cast<double>(spans.size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(spans.size()));
}
BENCHMARK(BM_AssembleLines)
    ->ArgNames({"pages", "column_by_column"})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
