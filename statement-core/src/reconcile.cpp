#include "tallyvale/reconcile.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>

namespace tallyvale {

namespace {

constexpr int64_t kMaxCents = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinCents = std::numeric_limits<int64_t>::min();

constexpr std::string_view kOverflowMessage =
    "Amounts too large to add up exactly: the totals do not fit in 64-bit cents.";

// Money that does not fit in 64-bit cents is recorded, never wrapped: a wrapped sum can land on
// a plausible figure (three deposits of 2^64 cents in all wrap to $0.00) and fake a match.
// Results clamp to the nearest end of the range, so a shown total keeps its sign and size order
// instead of posing as a small amount.
struct CheckedMath {
  bool overflowed = false;

  int64_t add(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    overflowed = true;
    return b > 0 ? kMaxCents : kMinCents;
  }

  int64_t sub(int64_t a, int64_t b) {
    int64_t out = 0;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    overflowed = true;
    return b < 0 ? kMaxCents : kMinCents;
  }
};

std::string row_message(const Transaction& tx, int64_t expected, int64_t actual, int64_t delta) {
  return "Page " + std::to_string(tx.page) + " line " + std::to_string(tx.line_index) +
         ": expected balance " + format_money(expected) + " but statement shows " +
         format_money(actual) + " (delta " + format_money(delta) + ").";
}

std::string status_message(const ReconciliationSummary& s, bool overflowed) {
  if (overflowed) return std::string(kOverflowMessage);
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

// Stops at the first balance or delta that overflows and says so: a row reported from a clamped
// sum would pinpoint a mismatch that the statement does not have. Rows before it are exact.
bool walk_running_balances(ReconciliationSummary& s, const std::vector<Transaction>& transactions) {
  CheckedMath math;
  int64_t expected = s.beginning_balance_cents;
  for (std::size_t i = 0; i < transactions.size(); ++i) {
    const Transaction& tx = transactions[i];
    expected = math.add(expected, tx.amount_cents);
    if (math.overflowed) return true;
    if (!tx.running_balance_cents || *tx.running_balance_cents == expected) continue;
    const int64_t actual = *tx.running_balance_cents;
    const int64_t delta = math.sub(actual, expected);
    if (math.overflowed) return true;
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
  return false;
}

// Two printed figures are one when they share a page and most of the smaller amount box.
bool same_place(const PrintedSource& a, const PrintedSource& b) {
  if (a.page != b.page) return false;
  const double width = std::min(a.amount.x1, b.amount.x1) - std::max(a.amount.x0, b.amount.x0);
  const double height = std::min(a.amount.y1, b.amount.y1) - std::max(a.amount.y0, b.amount.y0);
  if (width <= 0 || height <= 0) return a.amount == b.amount;
  const auto area = [](const SourceBox& box) { return (box.x1 - box.x0) * (box.y1 - box.y0); };
  return width * height >= 0.5 * std::min(area(a.amount), area(b.amount));
}

// A balance stands on printed evidence when it was read where it was printed, or derived from
// printed figures. One without a source was typed in by the user, who vouches for it.
bool backed(const std::optional<BalanceSource>& source) {
  return !source || source->printed || !source->from.empty();
}

bool printed_apart(const StatementMetadata& m) {
  const auto& begin = m.beginning_balance_source;
  const auto& end = m.ending_balance_source;
  return !(begin && end && begin->printed && end->printed && begin->file == end->file &&
           same_place(*begin->printed, *end->printed));
}

std::string in_quotes(std::string_view label) {
  return "\u201c" + std::string(label) + "\u201d";
}

// What each printed total of the rows says against the rows read, one sentence each.
std::string contradicted_totals(const ReadingEvidence& evidence, const ReconciliationSummary& s,
                                std::size_t rows) {
  std::string out;
  for (const PrintedTotal& total : evidence.printed_totals) {
    std::string sentence;
    switch (total.kind) {
      case PrintedTotalKind::kCredits:
      case PrintedTotalKind::kDebits: {
        const int64_t computed =
            total.kind == PrintedTotalKind::kCredits ? s.total_credits_cents : s.total_debits_cents;
        if (computed == total.value) continue;
        sentence = in_quotes(total.label) + " prints " + format_money(total.value) +
                   ", but the rows read add up to " + format_money(computed) + ".";
        break;
      }
      case PrintedTotalKind::kCount:
        if (static_cast<uint64_t>(total.value) == rows) continue;
        sentence = in_quotes(total.label) + " prints " + std::to_string(total.value) + ", but " +
                   std::to_string(rows) + (rows == 1 ? " row was" : " rows were") + " read.";
        break;
    }
    if (!out.empty()) out += ' ';
    out += sentence;
  }
  return out;
}

}  // namespace

bool carries_sources(const StatementResult& statement) {
  const StatementMetadata& m = statement.metadata;
  if (m.evidence || m.beginning_balance_source || m.ending_balance_source) return true;
  return std::any_of(statement.transactions.begin(), statement.transactions.end(),
                     [](const Transaction& tx) { return tx.source.has_value(); });
}

ReconciliationSummary decide_reconciliation(const StatementResult& statement) {
  const StatementMetadata& m = statement.metadata;
  ReconciliationSummary s =
      reconcile(m.beginning_balance_cents, m.ending_balance_cents, statement.transactions);
  if (!carries_sources(statement)) return s;

  const bool arithmetic = s.reconciled;
  if (statement.transactions.empty()) {
    // A month without activity prints no table, and both balances, apart and equal.
    const bool quiet_month = m.evidence && !m.evidence->table_found && m.beginning_balance_source &&
                             m.beginning_balance_source->printed && m.ending_balance_source &&
                             m.ending_balance_source->printed && printed_apart(m);
    if (arithmetic && quiet_month) return s;
    s.reconciled = false;
    if (s.has_statement_balances) s.status_message = std::string(kNoRowsStatus);
    return s;
  }

  std::string reasons;
  if (!printed_apart(m)) {
    reasons = kOneValueStatus;
  } else if (!backed(m.beginning_balance_source) || !backed(m.ending_balance_source)) {
    reasons = "A balance was derived from no printed figure.";
  }
  if (m.evidence) {
    const std::string totals = contradicted_totals(*m.evidence, s, statement.transactions.size());
    if (!totals.empty()) reasons += (reasons.empty() ? "" : " ") + totals;
  }
  if (reasons.empty()) return s;
  s.reconciled = false;
  s.status_message = arithmetic ? reasons : s.status_message + " " + reasons;
  return s;
}

ReconciliationSummary reconcile(std::optional<int64_t> beginning_balance_cents,
                                std::optional<int64_t> ending_balance_cents,
                                const std::vector<Transaction>& transactions) {
  ReconciliationSummary s;
  CheckedMath math;
  for (const Transaction& tx : transactions) {
    if (tx.amount_cents >= 0) {
      s.total_credits_cents = math.add(s.total_credits_cents, tx.amount_cents);
    } else {
      s.total_debits_cents = math.sub(s.total_debits_cents, tx.amount_cents);
    }
    s.has_running_balance = s.has_running_balance || tx.running_balance_cents.has_value();
  }
  s.net_change_cents = math.sub(s.total_credits_cents, s.total_debits_cents);
  s.beginning_balance_cents = beginning_balance_cents.value_or(0);
  s.computed_ending_balance_cents = math.add(s.beginning_balance_cents, s.net_change_cents);
  s.statement_ending_balance_cents = ending_balance_cents.value_or(s.computed_ending_balance_cents);
  s.discrepancy_cents = math.sub(s.computed_ending_balance_cents, s.statement_ending_balance_cents);
  s.has_statement_balances = beginning_balance_cents && ending_balance_cents;

  // The walk adds row by row from the beginning balance, so it overflows independently of the
  // totals; its exact rows are kept even when the totals overflowed.
  const bool walk_overflowed = s.has_running_balance && walk_running_balances(s, transactions);
  const bool overflowed = math.overflowed || walk_overflowed;

  s.reconciled = !overflowed && s.has_statement_balances &&
                 s.computed_ending_balance_cents == s.statement_ending_balance_cents &&
                 s.discrepancy_rows.empty();
  s.status_message = status_message(s, overflowed);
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
