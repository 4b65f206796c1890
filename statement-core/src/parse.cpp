#include "tallyvale/parse.h"

#include "tallyvale/fitid.h"
#include "tallyvale/reconcile.h"

namespace tallyvale {

namespace {

std::vector<std::string> warnings_for(const StatementMetadata& metadata,
                                      const std::vector<Transaction>& transactions) {
  std::vector<std::string> warnings;
  if (transactions.empty()) warnings.emplace_back(kNoTransactionsWarning);
  if (!metadata.beginning_balance_cents || !metadata.ending_balance_cents) {
    warnings.emplace_back(kBalancesMissingWarning);
  }
  return warnings;
}

}  // namespace

StatementResult parse_statement(const std::vector<PageSpan>& spans, std::string_view file_name) {
  StatementResult result;
  result.metadata.file_name = std::string(file_name);

  // Line assembly, profile detection, header facts and rows read `spans` here as they arrive;
  // until then every input reads as a statement without lines.
  (void)spans;

  assign_fitids(result.transactions);
  if (!result.metadata.period_start && !result.transactions.empty()) {
    result.metadata.period_start = result.transactions.front().date;
    result.metadata.period_end = result.transactions.back().date;
  }
  result.warnings = warnings_for(result.metadata, result.transactions);

  result.reconciliation = reconcile(result.metadata.beginning_balance_cents,
                                    result.metadata.ending_balance_cents, result.transactions);
  return result;
}

StatementResult reconcile_statement(StatementResult statement) {
  for (Transaction& tx : statement.transactions)
    tx.direction = direction_of(tx.amount_cents);
  assign_fitids(statement.transactions);
  statement.reconciliation =
      reconcile(statement.metadata.beginning_balance_cents, statement.metadata.ending_balance_cents,
                statement.transactions);
  return statement;
}

}  // namespace tallyvale
