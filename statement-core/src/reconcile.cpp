#include "tallyvale/reconcile.h"

#include <string_view>

namespace tallyvale {

namespace {

// Sums wrap around instead of overflowing: hostile JSON may carry the extreme 64-bit values,
// and every in-range result stays exact while native and WebAssembly builds agree.
int64_t wrapping_add(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t wrapping_sub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

std::string row_message(const Transaction& tx, int64_t expected, int64_t actual, int64_t delta) {
  return "Page " + std::to_string(tx.page) + " line " + std::to_string(tx.line_index) +
         ": expected balance " + format_money(expected) + " but statement shows " +
         format_money(actual) + " (delta " + format_money(delta) + ").";
}

std::string status_message(const ReconciliationSummary& s) {
  if (s.reconciled) {
    return "RECONCILED \u00b7 " + format_money(s.beginning_balance_cents) + " + " +
           format_money(s.total_credits_cents) + " \u2212 " + format_money(s.total_debits_cents) +
           " = " + format_money(s.computed_ending_balance_cents) + " ($0.00 variance)";
  }
  if (!s.has_statement_balances) {
    return "Statement beginning or ending balance missing \u2014 enter header balances to verify "
           "reconciliation.";
  }
  if (!s.discrepancy_rows.empty()) {
    return "DISCREPANCY " + format_money(s.discrepancy_cents) + " \u00b7 " +
           std::to_string(s.discrepancy_rows.size()) +
           " mismatched running-balance row(s) pinpointed for review.";
  }
  return "DISCREPANCY " + format_money(s.discrepancy_cents) + " \u00b7 Computed ending " +
         format_money(s.computed_ending_balance_cents) + " differs from statement ending " +
         format_money(s.statement_ending_balance_cents) + ".";
}

}  // namespace

ReconciliationSummary reconcile(std::optional<int64_t> beginning_balance_cents,
                                std::optional<int64_t> ending_balance_cents,
                                const std::vector<Transaction>& transactions) {
  ReconciliationSummary s;
  for (const Transaction& tx : transactions) {
    if (tx.amount_cents >= 0) {
      s.total_credits_cents = wrapping_add(s.total_credits_cents, tx.amount_cents);
    } else {
      s.total_debits_cents = wrapping_sub(s.total_debits_cents, tx.amount_cents);
    }
    s.has_running_balance = s.has_running_balance || tx.running_balance_cents.has_value();
  }
  s.net_change_cents = wrapping_sub(s.total_credits_cents, s.total_debits_cents);
  s.beginning_balance_cents = beginning_balance_cents.value_or(0);
  s.computed_ending_balance_cents = wrapping_add(s.beginning_balance_cents, s.net_change_cents);
  s.statement_ending_balance_cents = ending_balance_cents.value_or(s.computed_ending_balance_cents);
  s.discrepancy_cents =
      wrapping_sub(s.computed_ending_balance_cents, s.statement_ending_balance_cents);
  s.has_statement_balances = beginning_balance_cents && ending_balance_cents;

  if (s.has_running_balance) {
    int64_t expected = s.beginning_balance_cents;
    for (std::size_t i = 0; i < transactions.size(); ++i) {
      const Transaction& tx = transactions[i];
      expected = wrapping_add(expected, tx.amount_cents);
      if (!tx.running_balance_cents || *tx.running_balance_cents == expected) continue;
      const int64_t actual = *tx.running_balance_cents;
      const int64_t delta = wrapping_sub(actual, expected);
      s.discrepancy_rows.push_back(RowDiscrepancy{
          .transaction_id = tx.id,
          .row_index = i,
          .page = tx.page,
          .line_index = tx.line_index,
          .expected_balance_cents = expected,
          .actual_balance_cents = actual,
          .delta_cents = delta,
          .message = row_message(tx, expected, actual, delta),
      });
      // Resynchronise on the printed balance: one wrong row yields one discrepancy, not a cascade.
      expected = actual;
    }
  }

  s.reconciled = s.has_statement_balances &&
                 s.computed_ending_balance_cents == s.statement_ending_balance_cents &&
                 s.discrepancy_rows.empty();
  s.status_message = status_message(s);
  return s;
}

std::string format_money(int64_t cents) {
  // The magnitude as unsigned, so the most negative value needs no negation in int64.
  const uint64_t magnitude =
      cents < 0 ? uint64_t{0} - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  const std::string dollars = std::to_string(magnitude / 100);
  const uint64_t rest = magnitude % 100;

  std::string out;
  out.reserve(dollars.size() + dollars.size() / 3 + 6);
  if (cents < 0) out += '-';
  out += '$';
  for (std::size_t i = 0; i < dollars.size(); ++i) {
    if (i > 0 && (dollars.size() - i) % 3 == 0) out += ',';
    out += dollars[i];
  }
  out += '.';
  out += static_cast<char>('0' + rest / 10);
  out += static_cast<char>('0' + rest % 10);
  return out;
}

}  // namespace tallyvale
