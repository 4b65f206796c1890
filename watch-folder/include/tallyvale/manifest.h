// The record of one Watch Folder run, file by file, as it is written beside the exports in
// reconciliation-manifest.json.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/records_json.h"

namespace tallyvale {

inline constexpr std::string_view kManifestFileName = "reconciliation-manifest.json";

enum class ManifestStatus { kReconciled, kNeedsReview, kError };

// "reconciled", "needs_review" or "error".
std::string_view manifest_status_name(ManifestStatus status);

struct ManifestEntry {
  std::string file_name;
  std::string source_path;
  std::string source_sha256;  // empty when the file could not be read
  uint64_t processed_at_unix = 0;
  std::string extraction_engine{"none"};
  bool used_ocr = false;
  std::string bank_profile{"Unknown"};  // the bank's display name, not the profile identifier
  uint64_t transaction_count = 0;
  int64_t beginning_balance_cents = 0;
  int64_t computed_ending_balance_cents = 0;
  int64_t statement_ending_balance_cents = 0;
  int64_t discrepancy_cents = 0;
  ManifestStatus status = ManifestStatus::kError;
  std::vector<std::string> exported_files;  // full paths, in write order
  std::string message;

  bool operator==(const ManifestEntry&) const = default;
};

struct ReconciliationManifest {
  uint32_t schema_version = 1;
  uint64_t generated_at_unix = 0;
  std::string inbox_dir;
  std::string output_dir;
  uint64_t total_files = 0;
  uint64_t reconciled_count = 0;
  uint64_t needs_review_count = 0;
  uint64_t error_count = 0;
  std::vector<ManifestEntry> entries;

  bool operator==(const ReconciliationManifest&) const = default;
};

struct WatchFolderRunResult {
  std::string manifest_path;
  ReconciliationManifest manifest;

  bool operator==(const WatchFolderRunResult&) const = default;
};

// Members in the order of the structs above, camelCase.
OrderedJson to_json(const ManifestEntry& entry);
OrderedJson to_json(const ReconciliationManifest& manifest);
OrderedJson to_json(const WatchFolderRunResult& result);

}  // namespace tallyvale
