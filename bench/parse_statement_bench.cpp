// Speed of the whole parse, spans to reconciled statement, over a generated 300-page statement:
// the standard reading, the whole reading chain on the same statement (the careful reading never
// runs there), and the chain on the statement printed in reading order, which only the careful
// reading reads. Run with `make bench`; peak memory with /usr/bin/time -v and a filter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "tallyvale/parse.h"
#include "tallyvale/statement_reading.h"

namespace {

using namespace tallyvale;

std::string money_text(int64_t cents) {
  std::string units = std::to_string(cents / 100);
  for (std::size_t at = units.size(); at > 3; at -= 3)
    units.insert(at - 3, ",");
  const int64_t rest = cents % 100;
  return units + (rest < 10 ? ".0" : ".") + std::to_string(rest);
}

std::string two_digits(uint32_t value) {
  return (value < 10 ? "0" : "") + std::to_string(value);
}

struct GeneratedStatement {
  std::vector<PageSpan> spans;
  int64_t ending_cents = 0;
};

// Every page: the bank header and account line (repeated furniture), a section title, a column
// header row, 40 rows of Date / Description (two spans) / Withdrawals or Deposits / Balance with a
// continuation line under every tenth row, and a "Page N of M" footer. Page 1 also carries the
// period and balances. About 210 spans a page. The rows reconcile to the printed ending balance.
// In reading order every line is one run of text at the margin, as in a page printed from a
// browser's reading view.
enum class Layout { kColumns, kReadingOrder };

GeneratedStatement generated_statement(uint32_t pages, Layout layout = Layout::kColumns) {
  constexpr double kHeight = 9;
  constexpr int64_t kBeginning = 5'000'000;
  GeneratedStatement out;
  std::vector<PageSpan>& spans = out.spans;
  spans.reserve(static_cast<std::size_t>(pages) * 220);
  auto add = [&spans, layout](uint32_t page, double x, double y, std::string text) {
    if (layout == Layout::kReadingOrder && !spans.empty() && spans.back().page == page &&
        spans.back().y == y) {
      spans.back().text += " " + text;
      spans.back().width = static_cast<double>(spans.back().text.size()) * kHeight * 0.5;
      return;
    }
    if (layout == Layout::kReadingOrder) x = 34;
    const double width = static_cast<double>(text.size()) * kHeight * 0.5;
    spans.push_back(PageSpan{page, x, y, width, kHeight, std::move(text)});
  };
  // The ending balance is printed on page 1, so the rows are generated first.
  struct Row {
    bool deposit;
    int64_t amount;
    int64_t balance;
  };
  std::vector<Row> rows;
  int64_t balance = kBeginning;
  for (uint32_t n = 0; n < pages * 40; ++n) {
    const bool deposit = n % 7 == 0;
    const int64_t amount = 500 + (n * 7919) % 250'000;
    balance += deposit ? amount * 7 : -amount;
    rows.push_back({deposit, deposit ? amount * 7 : amount, balance});
  }
  out.ending_cents = balance;

  std::size_t n = 0;
  for (uint32_t page = 1; page <= pages; ++page) {
    add(page, 50, 40, "First Example Bank");
    add(page, 300, 40, "Business Checking Statement");
    add(page, 50, 54, "Account Number 000123456789");
    double y = 80;
    if (page == 1) {
      add(page, 50, y, "Statement Period: 01/01/2026 through 12/31/2026");
      add(page, 50, y + 14, "Beginning Balance");
      add(page, 480, y + 14, "$" + money_text(kBeginning));
      add(page, 50, y + 28, "Ending Balance");
      add(page, 480, y + 28, "$" + money_text(out.ending_cents));
      y += 56;
    }
    add(page, 50, y, "Account Activity");
    add(page, 50, y + 16, "Date");
    add(page, 90, y + 16, "Description");
    add(page, 300, y + 16, "Withdrawals");
    add(page, 380, y + 16, "Deposits");
    add(page, 480, y + 16, "Balance");
    y += 32;
    for (uint32_t i = 0; i < 40; ++i, ++n) {
      const Row& row = rows[n];
      const uint32_t month = static_cast<uint32_t>(n * 12 / rows.size()) + 1;
      add(page, 50, y, two_digits(month) + "/" + two_digits(1 + i % 28));
      // The description comes as two spans a word gap apart; line assembly joins them.
      const std::string kind = row.deposit ? "ACH CREDIT" : "CARD PURCHASE";
      add(page, 90, y, kind);
      add(page, 90 + static_cast<double>(kind.size()) * kHeight * 0.5 + 3, y,
          "MERCHANT " + std::to_string(n % 613) + " REF #" + std::to_string(100'000 + n));
      add(page, row.deposit ? 380 : 300, y, money_text(row.amount));
      add(page, 480, y, money_text(row.balance));
      y += 11;
      if (i % 10 == 9) {
        add(page, 90, y, "ORIG CO NAME:VENDOR " + std::to_string(n % 97));
        y += 11;
      }
    }
    add(page, 280, 770, "Page " + std::to_string(page) + " of " + std::to_string(pages));
  }
  return out;
}

void BM_ParseStatement(benchmark::State& state) {
  const GeneratedStatement statement = generated_statement(static_cast<uint32_t>(state.range(0)));
  const StatementResult check = parse_statement(statement.spans, "generated.pdf");
  if (!check.reconciliation.reconciled ||
      check.transactions.size() != static_cast<std::size_t>(state.range(0)) * 40) {
    state.SkipWithError(
        ("the generated statement does not parse cleanly: " + check.reconciliation.status_message)
            .c_str());
    return;
  }
  const long before = bench::allocation_count();
  for (auto _ : state)
    benchmark::DoNotOptimize(parse_statement(statement.spans, "generated.pdf"));
  bench::report_allocations_per_call(state, before, 1);
  state.counters["spans"] = static_cast<double>(statement.spans.size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(statement.spans.size()));
}
BENCHMARK(BM_ParseStatement)->ArgName("pages")->Arg(300)->Unit(benchmark::kMillisecond);

// The reading chain; `careful` says whether the careful reading must give the statement.
void reading_chain(benchmark::State& state, Layout layout, bool careful) {
  const GeneratedStatement statement =
      generated_statement(static_cast<uint32_t>(state.range(0)), layout);
  const StatementReading check = run_reading_chain(statement.spans, "generated.pdf");
  if (check.careful != careful || !check.statement.reconciliation.reconciled ||
      check.statement.transactions.size() != static_cast<std::size_t>(state.range(0)) * 40) {
    state.SkipWithError(("the generated statement does not read as expected: " +
                         check.statement.reconciliation.status_message)
                            .c_str());
    return;
  }
  const long before = bench::allocation_count();
  for (auto _ : state)
    benchmark::DoNotOptimize(run_reading_chain(statement.spans, "generated.pdf"));
  bench::report_allocations_per_call(state, before, 1);
  state.counters["spans"] = static_cast<double>(statement.spans.size());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(statement.spans.size()));
}

void BM_ReadingChain(benchmark::State& state) {
  reading_chain(state, Layout::kColumns, false);
}
BENCHMARK(BM_ReadingChain)->ArgName("pages")->Arg(300)->Unit(benchmark::kMillisecond);

void BM_ReadingChainCareful(benchmark::State& state) {
  reading_chain(state, Layout::kReadingOrder, true);
}
BENCHMARK(BM_ReadingChainCareful)->ArgName("pages")->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
