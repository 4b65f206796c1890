// The merge of several statements of one account into one: merge order, balance continuity
// between neighbours, fresh ids and FITIDs, duplicate hints across files, one reconciliation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

inline constexpr std::string_view kEmptyMergeFileName = "merged-empty.pdf";
inline constexpr std::string_view kMergedBankName = "Merged Statements";
inline constexpr std::string_view kNoStatementsWarning = "No statements provided for merge.";
inline constexpr std::string_view kContinuityGapWarning =
    "Balance continuity gap detected between consecutive monthly statements.";

// One pair of neighbours in merge order: does the earlier ending equal the later beginning?
struct ContinuityCheck {
  std::string from_file;
  std::string to_file;
  int64_t prev_ending_cents = 0;     // 0 when absent
  int64_t next_beginning_cents = 0;  // 0 when absent
  int64_t gap_cents = 0;             // next beginning minus previous ending
  bool continuous = false;           // both present and equal

  bool operator==(const ContinuityCheck&) const = default;
};

// Transactions that look like one booking printed in two or more files.
struct DuplicateHint {
  std::string hash;  // 16 lower-case hex digits: the first 8 bytes of SHA-256 of the key
  std::vector<std::string> transaction_ids;  // new ids, in merged order
  std::string date;                          // the group's first transaction's
  int64_t amount_cents = 0;
  std::string description;

  bool operator==(const DuplicateHint&) const = default;
};

struct MergeResult {
  StatementResult merged;
  uint32_t source_count = 0;
  std::vector<ContinuityCheck> continuity_checks;
  std::vector<DuplicateHint> duplicate_hints;
  bool all_continuous = true;

  bool operator==(const MergeResult&) const = default;
};

// The key two copies of one booking share: date, amount and the description reduced to
// upper-case ASCII letters and digits ("2026-01-05|-4500|AMAZONWEBSERVICES").
std::string duplicate_key(const Transaction& transaction);

// Never fails: no statements give the empty merge with its warning.
MergeResult merge_statements(std::vector<StatementResult> statements);

}  // namespace tallyvale
