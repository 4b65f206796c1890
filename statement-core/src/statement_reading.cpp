// The reading chain. The careful reading is one more deterministic reading, never a search for
// a reading that happens to balance: it runs once, and the better-explained result is kept.
#include "tallyvale/statement_reading.h"

#include <optional>
#include <tuple>

#include "tallyvale/careful_reading.h"
#include "tallyvale/parse.h"
#include "tallyvale/reconcile.h"

namespace tallyvale {

namespace {

// The tuple compares left to right. First comes the count of header balances found (0 to 2), then
// the printed running balances not listed as discrepancies, then the row count. So a reading with
// both balances beats one with a single balance, whatever its row counts. The matched count is
// clamped at 0 when the discrepancies outnumber the printed balances.
std::tuple<int, std::size_t, std::size_t> explanation_score(const StatementResult& statement) {
  const StatementMetadata& metadata = statement.metadata;
  const int balances =
      (metadata.beginning_balance_cents ? 1 : 0) + (metadata.ending_balance_cents ? 1 : 0);
  std::size_t printed = 0;
  for (const Transaction& tx : statement.transactions)
    printed += tx.running_balance_cents ? 1 : 0;
  const std::size_t mismatched = statement.reconciliation.discrepancy_rows.size();
  const std::size_t matched = printed > mismatched ? printed - mismatched : 0;
  return {balances, matched, statement.transactions.size()};
}

// An unset choice counts as its default. The standard reading is tried only when locale, statement
// type and account are each unset or equal US, bank account and 1.
bool fits_standard_reading(const ReadingChoices& choices) {
  return choices.locale.value_or(ReadingLocale::kUs) == ReadingLocale::kUs &&
         choices.statement_type.value_or(StatementType::kBankAccount) ==
             StatementType::kBankAccount &&
         choices.account.value_or(1) == 1;
}

// The careful spans callback is consulted first. If it is absent or yields no spans, the original
// spans are read. The anchors passed along always belong to whichever span list is actually read.
StatementResult read_carefully(const std::vector<PageSpan>& spans, std::string_view file_name,
                               const std::function<std::vector<PageSpan>()>& careful_spans,
                               const ReadingChoices& choices, const SpanAnchors& anchors) {
  if (careful_spans) {
    const std::vector<PageSpan> better = careful_spans();
    if (!better.empty()) {
      return read_statement_carefully(better, file_name, choices, anchors.careful_spans);
    }
  }
  return read_statement_carefully(spans, file_name, choices, anchors.spans);
}

// The standard parse runs only when the choices fit it, and it is returned at once if it is final.
// Otherwise the careful reading runs once. It wins when there is no standard result, when it is
// final, or when it scores strictly higher. A tie keeps the standard result. The flag records
// whether the careful reading was returned.
StatementReading read_in_turn(const std::vector<PageSpan>& spans, std::string_view file_name,
                              const std::function<std::vector<PageSpan>()>& careful_spans,
                              const ReadingChoices& choices, const SpanAnchors& anchors) {
  std::optional<StatementResult> standard;
  if (fits_standard_reading(choices)) {
    standard = parse_statement(spans, file_name, choices.profile, anchors.spans);
    if (is_final_reading(*standard)) return {std::move(*standard), false};
  }
  StatementResult careful = read_carefully(spans, file_name, careful_spans, choices, anchors);
  if (!standard || is_final_reading(careful) || explains_more(careful, *standard)) {
    return {std::move(careful), true};
  }
  return {std::move(*standard), false};
}

}  // namespace

// A reconciled result with no transactions is not final, so the chain goes on to the careful
// reading.
bool is_final_reading(const StatementResult& statement) {
  return statement.reconciliation.reconciled && !statement.transactions.empty();
}

bool explains_more(const StatementResult& careful, const StatementResult& standard) {
  return explanation_score(careful) > explanation_score(standard);
}

StatementReading run_reading_chain(const std::vector<PageSpan>& spans, std::string_view file_name,
                                   const std::function<std::vector<PageSpan>()>& careful_spans,
                                   const ReadingChoices& choices, const SpanAnchors& anchors) {
  StatementReading reading = read_in_turn(spans, file_name, careful_spans, choices, anchors);
  // A reading of printed text is always weighed on its evidence; one that recorded none vouches
  // for no absence of a table.
  StatementResult& statement = reading.statement;
  // Evidence is filled in only when there was printed text to read. Reconciliation is then decided
  // again, after the evidence changes.
  if (!statement.metadata.evidence && !spans.empty()) {
    statement.metadata.evidence.emplace().table_found = true;
    statement.reconciliation = decide_reconciliation(statement);
  }
  // The warning is added whenever any choice was given, whichever reading won.
  if (choices.any()) statement.warnings.push_back(choices_warning(choices));
  return reading;
}

}  // namespace tallyvale
