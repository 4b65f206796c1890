/*
 * Turns the manifest types into the JSON objects that are written and reported: each entry, the
 * whole manifest with its counts and entries, and a run result that pairs the manifest with its
 * path. Keys are camelCase and are set in the order listed here.
 */
#include "tallyvale/manifest.h"

namespace tallyvale {

std::string_view manifest_status_name(ManifestStatus status) {
  switch (status) {
    case ManifestStatus::kReconciled:
      return "reconciled";
    case ManifestStatus::kNeedsReview:
      return "needs_review";
    case ManifestStatus::kError:
      return "error";
  }
  // Reached only by a value outside the three named ones, which is then reported as an error.
  return "error";
}

OrderedJson to_json(const ManifestEntry& entry) {
  OrderedJson out = OrderedJson::object();
  out["fileName"] = entry.file_name;
  out["sourcePath"] = entry.source_path;
  out["sourceSha256"] = entry.source_sha256;
  out["processedAtUnix"] = entry.processed_at_unix;
  out["extractionEngine"] = entry.extraction_engine;
  out["usedOcr"] = entry.used_ocr;
  out["bankProfile"] = entry.bank_profile;
  out["transactionCount"] = entry.transaction_count;
  out["beginningBalanceCents"] = entry.beginning_balance_cents;
  out["computedEndingBalanceCents"] = entry.computed_ending_balance_cents;
  out["statementEndingBalanceCents"] = entry.statement_ending_balance_cents;
  out["discrepancyCents"] = entry.discrepancy_cents;
  // The status is written by name, so kNeedsReview becomes "needs_review", never a number.
  out["status"] = manifest_status_name(entry.status);
  out["exportedFiles"] = entry.exported_files;
  out["message"] = entry.message;
  return out;
}

OrderedJson to_json(const ReconciliationManifest& manifest) {
  OrderedJson out = OrderedJson::object();
  out["schemaVersion"] = manifest.schema_version;
  out["generatedAtUnix"] = manifest.generated_at_unix;
  out["inboxDir"] = manifest.inbox_dir;
  out["outputDir"] = manifest.output_dir;
  out["totalFiles"] = manifest.total_files;
  out["reconciledCount"] = manifest.reconciled_count;
  out["needsReviewCount"] = manifest.needs_review_count;
  out["errorCount"] = manifest.error_count;
  // The counts above are stored as given; they are not recomputed from the entries here.
  out["entries"] = array_of(manifest.entries);
  return out;
}

OrderedJson to_json(const WatchFolderRunResult& result) {
  OrderedJson out = OrderedJson::object();
  out["manifestPath"] = result.manifest_path;
  // The manifest is nested whole under "manifest", beside the path it was written to.
  out["manifest"] = to_json(result.manifest);
  return out;
}

}  // namespace tallyvale
