// The reading chain. The careful reading is one more deterministic reading, never a search for
// a reading that happens to balance: it runs once, and the better-explained result is kept.
#include "tallyvale/statement_reading.h"

#include <tuple>

#include "tallyvale/careful_reading.h"
#include "tallyvale/parse.h"

namespace tallyvale {

namespace {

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

}  // namespace

bool is_final_reading(const StatementResult& statement) {
  return statement.reconciliation.reconciled && !statement.transactions.empty();
}

bool explains_more(const StatementResult& careful, const StatementResult& standard) {
  return explanation_score(careful) > explanation_score(standard);
}

StatementReading run_reading_chain(const std::vector<PageSpan>& spans, std::string_view file_name,
                                   const std::function<std::vector<PageSpan>()>& careful_spans) {
  StatementResult standard = parse_statement(spans, file_name);
  if (is_final_reading(standard)) return {std::move(standard), false};
  StatementResult careful = careful_spans ? read_statement_carefully(careful_spans(), file_name)
                                          : read_statement_carefully(spans, file_name);
  if (is_final_reading(careful) || explains_more(careful, standard)) {
    return {std::move(careful), true};
  }
  return {std::move(standard), false};
}

}  // namespace tallyvale
