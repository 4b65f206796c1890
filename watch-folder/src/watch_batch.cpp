/*
 * Processes every PDF of an inbox in one pass and records the outcome of each file in a manifest.
 * run_watch_batch checks the folders, lists the PDFs, and hands each one with its index to
 * process_file. process_file reads the bytes once, hashes and parses them, and sorts the statement
 * into error, needs review or reconciled; only a reconciled statement goes on to write_exports. A
 * RunOutput shared by the whole run carries the output folder, the formats and the names already
 * claimed. Entries are counted as they are added, and the manifest is rendered and written only
 * after the last file.
 */
#include "tallyvale/watch_batch.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tallyvale/export_format.h"
#include "tallyvale/inbox.h"
#include "tallyvale/output_names.h"
#include "tallyvale/replace_file.h"
#include "tallyvale/sha256.h"
#include "tallyvale/statement_file.h"
#include "tallyvale/statement_pdf.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

namespace fs = std::filesystem;

// Stands in for a file name that is not valid UTF-8, both in the manifest and as the stem of its
// exports.
constexpr std::string_view kFallbackFileName = "statement.pdf";

// Paths are shown and recorded as UTF-8 text; bytes that are not become U+FFFD.
std::string path_text(const fs::path& path) {
  return text::decode_utf8_lossy(path.native());
}

std::string trimmed(std::string_view value) {
  return std::string(text::trim(value));
}

// The formats to write, in the configured order with repeats kept; blank and unknown
// identifiers are skipped, and an empty list means QBO and the audit workbook.
std::vector<ExportFormat> export_formats(const std::vector<std::string>& configured) {
  // An empty list keeps the defaults, but a list of only unknown identifiers yields none, and
  // reconciled statements then write no exports.
  if (configured.empty()) return {ExportFormat::kQbo, ExportFormat::kAuditXlsx};
  std::vector<ExportFormat> formats;
  for (const std::string& item : configured) {
    if (const std::optional<ExportFormat> format = parse_export_format(item)) {
      formats.push_back(*format);
    }
  }
  return formats;
}

void fill_from_statement(ManifestEntry& entry, const StatementPdfReading& reading) {
  const StatementResult& statement = reading.statement;
  const ReconciliationSummary& summary = statement.reconciliation;
  entry.extraction_engine = reading.engine;
  entry.used_ocr = reading.used_ocr;
  entry.bank_profile = statement.metadata.bank_name;
  entry.transaction_count = statement.transactions.size();
  entry.beginning_balance_cents = summary.beginning_balance_cents;
  entry.computed_ending_balance_cents = summary.computed_ending_balance_cents;
  entry.statement_ending_balance_cents = summary.statement_ending_balance_cents;
}

// What one run shares between its files: the folder, the formats and the export names taken.
struct RunOutput {
  fs::path folder;
  std::vector<ExportFormat> formats;
  OutputNames names;
};

// Writes the exports of a reconciled statement, the `index`-th file of the run; fails with the
// run's message on the first file that cannot be written.
Result<std::vector<std::string>> write_exports(const StatementResult& statement,
                                               std::string_view file_name, std::size_t index,
                                               RunOutput& output) {
  const std::string stem = output_stem(file_name);
  std::vector<std::string> written;
  for (const ExportFormat format : output.formats) {
    const fs::path target =
        output.folder / output.names.claim(output_file_name(stem, format), index);
    const ExportBinaryResult file = render_export(statement, format);
    Result<bool> saved = replace_file(target, file.bytes, TargetName::kGenerated);
    // Exports already written before the failing one stay in place, and the run ends without a
    // manifest.
    if (!saved) return Failure{"Failed to write " + path_text(target) + ": " + saved.error()};
    written.push_back(path_text(target));
  }
  return written;
}

// One inbox file as a manifest entry; fails only when an export cannot be written.
Result<ManifestEntry> process_file(const fs::path& path, std::size_t index,
                                   const WatchFolderConfig& config, RunOutput& output,
                                   uint64_t timestamp, const OcrOptions& ocr) {
  ManifestEntry entry;
  const std::string name = path.filename().native();
  // Only the name is tested here; the source path below is still recorded, with invalid bytes
  // shown as U+FFFD.
  entry.file_name = text::is_valid_utf8(name) ? name : std::string(kFallbackFileName);
  entry.source_path = path_text(path);
  entry.processed_at_unix = timestamp;

  // Read once: the digest describes the very bytes parsed. A link or a pipe put in place of the
  // listed file since the listing is refused, so the run never reads outside the inbox or waits.
  Result<StatementPdfReading> reading = Failure{};
  // The digest is filled only when the bytes were read, so it is not set for a file that cannot be
  // read.
  if (const Result<std::string> bytes = read_statement_file(path, StatementLinks::kRefuse)) {
    entry.source_sha256 = to_hex(sha256(bytes.value()));
    reading = read_statement_pdf(bytes.value(), path.native(), entry.file_name, false,
                                 config.tesseract_path, ocr, config.choices);
  } else {
    reading = Failure{bytes.error()};
  }
  if (!reading) {
    entry.status = ManifestStatus::kError;
    entry.message = "Extraction failed: " + reading.error();
    return entry;
  }
  const StatementResult& statement = reading.value().statement;
  fill_from_statement(entry, reading.value());

  const ReconciliationSummary& summary = statement.reconciliation;
  // Both conditions must hold to export: a summary marked reconciled with a discrepancy of 5
  // cents, or one not marked reconciled with a discrepancy of 0, still needs review.
  if (!summary.reconciled || summary.discrepancy_cents != 0) {
    entry.status = ManifestStatus::kNeedsReview;
    // The discrepancy is set only on this path; a reconciled entry does not set it.
    entry.discrepancy_cents = summary.discrepancy_cents;
    entry.message = "NEEDS REVIEW: " + summary.status_message +
                    " (export withheld to prevent unbalanced accounting entry)";
    return entry;
  }

  Result<std::vector<std::string>> written =
      write_exports(statement, entry.file_name, index, output);
  // An export that cannot be written fails the whole run, unlike a read or parse failure, which
  // becomes an entry.
  if (!written) return Failure{written.error()};
  entry.status = ManifestStatus::kReconciled;
  entry.exported_files = std::move(written.value());
  entry.message = "RECONCILED ($0.00 diff) \u00B7 " + std::to_string(entry.transaction_count) +
                  " transactions exported automatically.";
  return entry;
}

void count_entry(ReconciliationManifest& manifest, const ManifestEntry& entry) {
  ++manifest.total_files;
  // Every entry counts once in the total and once in exactly one status count, so the three counts
  // sum to the total.
  switch (entry.status) {
    case ManifestStatus::kReconciled:
      ++manifest.reconciled_count;
      break;
    case ManifestStatus::kNeedsReview:
      ++manifest.needs_review_count;
      break;
    case ManifestStatus::kError:
      ++manifest.error_count;
      break;
  }
}

}  // namespace

uint64_t unix_seconds_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  // Clamped, so a clock set before 1970 gives 0 rather than a huge unsigned value.
  return seconds < 0 ? 0 : static_cast<uint64_t>(seconds);
}

Result<WatchFolderRunResult> run_watch_batch(const WatchFolderConfig& config,
                                             std::optional<uint64_t> timestamp,
                                             const std::atomic<bool>* cancel) {
  // One time for the whole run: every entry and the manifest carry the same second.
  const uint64_t run_time = timestamp.value_or(unix_seconds_now());
  const fs::path inbox = trimmed(config.inbox_dir);
  const fs::path output = trimmed(config.output_dir);

  std::error_code error;
  // A missing inbox, or one that cannot be checked, fails the run before the output folder is
  // created.
  if (!fs::is_directory(inbox, error)) {
    return Failure{"Inbox directory does not exist: " + path_text(inbox)};
  }
  fs::create_directories(output, error);
  if (error) {
    return Failure{"Failed to create output directory '" + path_text(output) +
                   "': " + error.message()};
  }
  RunOutput run_output{
      .folder = output, .formats = export_formats(config.export_formats), .names = {}};
  Result<std::vector<fs::path>> pdfs = list_inbox_pdfs(inbox);
  // A listing that stops midway is not an error here: the files read so far are processed.
  if (!pdfs) return Failure{"Failed to scan inbox '" + path_text(inbox) + "': " + pdfs.error()};

  ReconciliationManifest manifest;
  manifest.generated_at_unix = run_time;
  manifest.inbox_dir = path_text(inbox);
  manifest.output_dir = path_text(output);
  OcrOptions ocr;
  ocr.cancel = cancel;
  for (std::size_t i = 0; i < pdfs.value().size(); ++i) {
    Result<ManifestEntry> entry =
        process_file(pdfs.value()[i], i, config, run_output, run_time, ocr);
    // Stops at the first failing file, so no later file is processed and no manifest is written.
    if (!entry) return Failure{entry.error()};
    count_entry(manifest, entry.value());
    manifest.entries.push_back(std::move(entry.value()));
  }

  std::string rendered;
  try {
    // A throw while rendering becomes the run's message instead of leaving the function.
    rendered = write_json(to_json(manifest), JsonStyle::kPretty);
  } catch (const std::exception& e) {
    return Failure{std::string("Failed to serialize manifest: ") + e.what()};
  }
  const fs::path manifest_path = output / kManifestFileName;
  // Written after every export, so a run that failed earlier leaves any previous manifest
  // unchanged.
  Result<bool> saved = replace_file(manifest_path, rendered, TargetName::kGenerated);
  if (!saved) {
    return Failure{"Failed to write '" + path_text(manifest_path) + "': " + saved.error()};
  }
  return WatchFolderRunResult{.manifest_path = path_text(manifest_path),
                              .manifest = std::move(manifest)};
}

}  // namespace tallyvale
