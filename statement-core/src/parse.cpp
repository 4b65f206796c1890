// The parse pipeline: line assembly, bank detection, header facts, rows with their
// identifiers, the period fallback, warnings and reconciliation, in that order.
#include "tallyvale/parse.h"

#include "tallyvale/fitid.h"
#include "tallyvale/header_facts.h"
#include "tallyvale/line_assembly.h"
#include "tallyvale/profile.h"
#include "tallyvale/reconcile.h"
#include "tallyvale/rows.h"

namespace tallyvale {

namespace {

// A month without activity prints no table, and the same balance twice, in two places.
bool is_quiet_month(const StatementMetadata& metadata,
                    const std::vector<Transaction>& transactions) {
  // Any row, no reading at all, or a found table rules out a quiet month.
  if (!transactions.empty() || !metadata.evidence || metadata.evidence->table_found) return false;
  // Comparing the optionals also fails when the ending balance is absent, so both must be read and
  // equal.
  if (!metadata.beginning_balance_cents ||
      metadata.beginning_balance_cents != metadata.ending_balance_cents) {
    return false;
  }
  const auto& opening = metadata.beginning_balance_source;
  const auto& closing = metadata.ending_balance_source;
  // One printed figure read twice as both balances does not count. The two sources must differ in
  // page or in printed text.
  return opening && opening->printed && closing && closing->printed &&
         (opening->printed->page != closing->printed->page ||
          opening->printed->amount != closing->printed->amount);
}

std::vector<std::string> warnings_for(const StatementMetadata& metadata,
                                      const std::vector<Transaction>& transactions) {
  std::vector<std::string> warnings;
  // A quiet month replaces the no-transactions warning, so at most one of the two is given.
  if (is_quiet_month(metadata, transactions)) {
    warnings.emplace_back(kNoActivityWarning);
  } else if (transactions.empty()) {
    warnings.emplace_back(kNoTransactionsWarning);
  }
  // This check is independent of the row warnings, so an empty statement with no balances gets two
  // warnings.
  if (!metadata.beginning_balance_cents || !metadata.ending_balance_cents) {
    warnings.emplace_back(kBalancesMissingWarning);
  }
  return warnings;
}

}  // namespace

StatementResult parse_statement(const std::vector<PageSpan>& spans, std::string_view file_name,
                                std::optional<BankProfile> chosen_profile, SpanAnchor anchor) {
  const LineSet line_set = assemble_lines(spans, Orientation::kCorrect, anchor);
  // value_or evaluates its argument first, so detection runs even when a profile was chosen.
  const BankProfile profile = chosen_profile.value_or(detect_profile(line_set.lines));
  HeaderFacts facts = extract_header_facts(line_set.lines);
  // The period comes from the rows and not from the header facts; rows may fill it when the header
  // gave none.
  ExtractedRows rows =
      extract_rows(line_set.lines, profile, facts.period, facts.default_year, file_name);

  StatementResult result;
  StatementMetadata& metadata = result.metadata;
  metadata.file_name = std::string(file_name);
  metadata.bank_profile = profile;
  metadata.bank_name = std::string(profile_display_name(profile));
  metadata.account_label = std::move(facts.account_label);
  metadata.account_last4 = std::move(facts.account_last4);
  metadata.currency = std::move(facts.currency);
  metadata.period_start = std::move(rows.period_start);
  metadata.period_end = std::move(rows.period_end);
  metadata.beginning_balance_cents = facts.beginning_balance_cents;
  metadata.ending_balance_cents = facts.ending_balance_cents;
  // Only the printed reading is set; the file stays empty until source_in_file in a merge names
  // it.
  if (facts.beginning_balance_source) {
    metadata.beginning_balance_source.emplace().printed = facts.beginning_balance_source;
  }
  if (facts.ending_balance_source) {
    metadata.ending_balance_source.emplace().printed = facts.ending_balance_source;
  }
  // Spans without a line of text are no reading of a page, and give no evidence.
  if (!line_set.lines.empty()) {
    ReadingEvidence& evidence = metadata.evidence.emplace();
    evidence.table_found = rows.table_found;
    evidence.printed_totals = std::move(facts.printed_totals);
  }
  metadata.page_count = line_set.page_count;
  metadata.filtered_noise_lines = line_set.filtered_noise_lines;
  result.transactions = std::move(rows.transactions);
  // Warnings read the finished metadata and rows, so they come after both; reconciliation comes
  // last and sees the whole result.
  result.warnings = warnings_for(metadata, result.transactions);
  result.reconciliation = decide_reconciliation(result);
  return result;
}

// Example: 1 gives "(1 piece hidden, ...)", and 0 or 2 give "pieces".
std::string hidden_text_warning(std::size_t pieces) {
  return "This PDF holds text that cannot be seen on the page (" + std::to_string(pieces) +
         (pieces == 1 ? " piece" : " pieces") +
         " hidden, covered, clipped, too small or off the page); it was left out of the reading.";
}

// Drops every row source, both balance sources and the evidence, then decides reconciliation again
// from what is left.
StatementResult without_sources(StatementResult statement) {
  for (Transaction& tx : statement.transactions)
    tx.source.reset();
  statement.metadata.beginning_balance_source.reset();
  statement.metadata.ending_balance_source.reset();
  statement.metadata.evidence.reset();
  statement.reconciliation = decide_reconciliation(statement);
  return statement;
}

// Directions are rebuilt from each amount's sign and FITIDs are assigned for the current row
// order. Reconciliation runs last so it sees the rewritten rows.
StatementResult reconcile_statement(StatementResult statement) {
  for (Transaction& tx : statement.transactions)
    tx.direction = direction_of(tx.amount_cents);
  assign_fitids(statement.transactions);
  statement.reconciliation = decide_reconciliation(statement);
  return statement;
}

}  // namespace tallyvale
