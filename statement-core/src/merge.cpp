#include "tallyvale/merge.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "tallyvale/fitid.h"
#include "tallyvale/reconcile.h"
#include "tallyvale/sha256.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

// Wraps instead of overflowing: hostile JSON may carry the extreme 64-bit balances.
int64_t wrapping_sub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// Page and noise-line counts stop at the largest value rather than wrap to a small one.
uint32_t saturating_add(uint32_t a, uint32_t b) {
  constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
  return b > kMax - a ? kMax : a + b;
}

// The period start, else the first booked date; statements with neither sort first.
std::string_view sort_key(const StatementResult& statement) {
  if (statement.metadata.period_start) return *statement.metadata.period_start;
  if (!statement.transactions.empty()) return statement.transactions.front().date;
  return {};
}

// string_view compares bytes as unsigned char, and a prefix sorts before the longer text.
void sort_into_merge_order(std::vector<StatementResult>& statements) {
  std::stable_sort(statements.begin(), statements.end(),
                   [](const StatementResult& a, const StatementResult& b) {
                     const std::string_view key_a = sort_key(a);
                     const std::string_view key_b = sort_key(b);
                     if (key_a != key_b) return key_a < key_b;
                     return std::string_view(a.metadata.file_name) < b.metadata.file_name;
                   });
}

ContinuityCheck check_continuity(const StatementMetadata& earlier, const StatementMetadata& later) {
  const std::optional<int64_t>& ending = earlier.ending_balance_cents;
  const std::optional<int64_t>& beginning = later.beginning_balance_cents;
  return ContinuityCheck{
      .from_file = earlier.file_name,
      .to_file = later.file_name,
      .prev_ending_cents = ending.value_or(0),
      .next_beginning_cents = beginning.value_or(0),
      .gap_cents = wrapping_sub(beginning.value_or(0), ending.value_or(0)),
      .continuous = ending && beginning && *ending == *beginning,
  };
}

// Balances of a merge come from two files, whose pages are not one page.
std::optional<BalanceSource> source_in_file(std::optional<BalanceSource> source,
                                            const std::string& file_name) {
  if (source && !source->file) source->file = file_name;
  return source;
}

// Printed totals of several statements add up only where each prints one of that kind; a kind
// some statement leaves out says nothing of the merged rows.
std::optional<ReadingEvidence> combined_evidence(const std::vector<StatementResult>& statements) {
  const bool any = std::any_of(statements.begin(), statements.end(),
                               [](const StatementResult& s) { return s.metadata.evidence; });
  if (!any) return std::nullopt;
  ReadingEvidence combined;
  for (const StatementResult& statement : statements) {
    combined.table_found = combined.table_found || !statement.metadata.evidence ||
                           statement.metadata.evidence->table_found;
  }
  for (PrintedTotalKind kind :
       {PrintedTotalKind::kCredits, PrintedTotalKind::kDebits, PrintedTotalKind::kCount}) {
    std::optional<PrintedTotal> sum;
    for (const StatementResult& statement : statements) {
      const std::optional<ReadingEvidence>& evidence = statement.metadata.evidence;
      if (!evidence) {
        sum.reset();
        break;
      }
      const auto& totals = evidence->printed_totals;
      const auto count = std::count_if(totals.begin(), totals.end(),
                                       [&](const PrintedTotal& t) { return t.kind == kind; });
      const auto it = std::find_if(totals.begin(), totals.end(),
                                   [&](const PrintedTotal& t) { return t.kind == kind; });
      if (count != 1 || (sum && __builtin_add_overflow(sum->value, it->value, &sum->value))) {
        sum.reset();
        break;
      }
      if (!sum) sum = *it;
    }
    if (sum) combined.printed_totals.push_back(std::move(*sum));
  }
  return combined;
}

StatementMetadata combined_metadata(const std::vector<StatementResult>& statements) {
  const StatementMetadata& first = statements.front().metadata;
  const StatementMetadata& last = statements.back().metadata;
  StatementMetadata m;
  m.file_name = "merged-" + std::to_string(statements.size()) + "files.pdf";
  m.bank_profile = first.bank_profile;
  m.bank_name = first.bank_name;
  m.account_label = first.account_label;
  m.account_last4 = first.account_last4;
  m.currency = first.currency;
  m.statement_type = first.statement_type;
  m.period_start = first.period_start;
  m.period_end = last.period_end;
  m.beginning_balance_cents = first.beginning_balance_cents;
  m.ending_balance_cents = last.ending_balance_cents;
  m.beginning_balance_source = source_in_file(first.beginning_balance_source, first.file_name);
  m.ending_balance_source = source_in_file(last.ending_balance_source, last.file_name);
  for (const StatementResult& statement : statements) {
    m.page_count = saturating_add(m.page_count, statement.metadata.page_count);
    m.filtered_noise_lines =
        saturating_add(m.filtered_noise_lines, statement.metadata.filtered_noise_lines);
  }
  m.evidence = combined_evidence(statements);
  return m;
}

// Moves the transactions out in merge order, numbering them afresh and naming their file.
std::vector<Transaction> take_transactions(std::vector<StatementResult>& statements) {
  std::size_t total = 0;
  for (const StatementResult& statement : statements)
    total += statement.transactions.size();
  std::vector<Transaction> merged;
  merged.reserve(total);
  for (StatementResult& statement : statements) {
    for (Transaction& tx : statement.transactions) {
      tx.id = transaction_id(merged.size() + 1);
      if (!tx.source_file) tx.source_file = statement.metadata.file_name;
      merged.push_back(std::move(tx));
    }
    statement.transactions.clear();
  }
  return merged;
}

// The first 8 bytes of the key's SHA-256 digest: the hint's hash, and the group it joins.
using HashPrefix = std::array<uint8_t, 8>;

HashPrefix duplicate_hash(const Transaction& tx) {
  const Sha256Digest digest = sha256(duplicate_key(tx));
  HashPrefix prefix{};
  std::copy_n(digest.begin(), prefix.size(), prefix.begin());
  return prefix;
}

uint64_t as_integer(const HashPrefix& prefix) {
  uint64_t value = 0;
  for (uint8_t byte : prefix)
    value = (value << 8) | byte;
  return value;
}

// Copies inside one file are separate bookings (two equal coffees); only a second file makes
// them suspicious.
bool spans_two_files(const std::vector<std::size_t>& members,
                     const std::vector<Transaction>& transactions) {
  const std::string* first_file = nullptr;
  for (std::size_t index : members) {
    const std::optional<std::string>& file = transactions[index].source_file;
    if (!file) continue;
    if (!first_file) {
      first_file = &*file;
    } else if (*file != *first_file) {
      return true;
    }
  }
  return false;
}

std::vector<DuplicateHint> find_duplicate_hints(const std::vector<Transaction>& transactions) {
  struct Group {
    HashPrefix hash;
    std::vector<std::size_t> members;
  };
  std::vector<Group> groups;  // in the order of their first transaction
  std::unordered_map<uint64_t, std::size_t> group_of_hash;
  group_of_hash.reserve(transactions.size());
  for (std::size_t i = 0; i < transactions.size(); ++i) {
    const HashPrefix hash = duplicate_hash(transactions[i]);
    const auto [it, inserted] = group_of_hash.try_emplace(as_integer(hash), groups.size());
    if (inserted) groups.push_back(Group{.hash = hash, .members = {}});
    groups[it->second].members.push_back(i);
  }

  std::vector<DuplicateHint> hints;
  for (const Group& group : groups) {
    if (group.members.size() < 2 || !spans_two_files(group.members, transactions)) continue;
    const Transaction& first = transactions[group.members.front()];
    DuplicateHint hint{.hash = to_hex(group.hash, HexCase::kLower),
                       .transaction_ids = {},
                       .date = first.date,
                       .amount_cents = first.amount_cents,
                       .description = first.description};
    hint.transaction_ids.reserve(group.members.size());
    for (std::size_t index : group.members)
      hint.transaction_ids.push_back(transactions[index].id);
    hints.push_back(std::move(hint));
  }
  // Stable, so hints of one date keep the order of their first transaction in every build.
  std::stable_sort(hints.begin(), hints.end(), [](const DuplicateHint& a, const DuplicateHint& b) {
    return std::string_view(a.date) < b.date;
  });
  return hints;
}

// A card and a bank account are never one account; the merge goes on, as it does past a gap,
// but says which of the two the merged statement was taken to be.
std::optional<std::string> mixed_types_warning(const std::vector<StatementResult>& statements) {
  const StatementType first = statements.front().metadata.statement_type;
  const bool mixed =
      std::any_of(statements.begin(), statements.end(), [first](const StatementResult& statement) {
        return statement.metadata.statement_type != first;
      });
  if (!mixed) return std::nullopt;
  return std::string(
             "Bank account and credit card statements merged together; the merged "
             "statement is read as ") +
         (first == StatementType::kCreditCard ? "a credit card" : "a bank account") +
         " statement, as the earliest one is.";
}

MergeResult empty_merge() {
  MergeResult result;
  result.merged.metadata.file_name = kEmptyMergeFileName;
  result.merged.metadata.bank_name = kMergedBankName;
  result.merged.reconciliation = reconcile(std::nullopt, std::nullopt, {});
  result.merged.warnings = {std::string(kNoStatementsWarning)};
  return result;
}

}  // namespace

std::string duplicate_key(const Transaction& transaction) {
  std::string key = transaction.date + '|' + std::to_string(transaction.amount_cents) + '|';
  for (char c : transaction.description) {
    const char upper = text::to_upper_ascii(c);
    if ((upper >= 'A' && upper <= 'Z') || text::is_ascii_digit(upper)) key += upper;
  }
  return key;
}

MergeResult merge_statements(std::vector<StatementResult> statements) {
  if (statements.empty()) return empty_merge();
  sort_into_merge_order(statements);

  MergeResult result;
  result.source_count = static_cast<uint32_t>(
      std::min<std::size_t>(statements.size(), std::numeric_limits<uint32_t>::max()));
  for (std::size_t k = 0; k + 1 < statements.size(); ++k) {
    result.continuity_checks.push_back(
        check_continuity(statements[k].metadata, statements[k + 1].metadata));
    result.all_continuous = result.all_continuous && result.continuity_checks.back().continuous;
  }

  StatementResult& merged = result.merged;
  merged.metadata = combined_metadata(statements);
  merged.transactions = take_transactions(statements);
  // The occurrence counter runs over the whole list: a row repeated across files gets |2.
  assign_fitids(merged.transactions);
  result.duplicate_hints = find_duplicate_hints(merged.transactions);

  if (std::optional<std::string> mixed = mixed_types_warning(statements)) {
    merged.warnings.push_back(std::move(*mixed));
  }
  if (!result.all_continuous) merged.warnings.emplace_back(kContinuityGapWarning);
  if (!result.duplicate_hints.empty()) {
    merged.warnings.push_back(std::to_string(result.duplicate_hints.size()) +
                              " potential overlapping duplicate transaction group(s) detected "
                              "across files.");
  }
  merged.reconciliation = decide_reconciliation(merged);
  return result;
}

}  // namespace tallyvale
