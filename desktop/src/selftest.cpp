/*
 * Runs three end-to-end checks over the sample statements and turns them into a report. Each check
 * returns a SelfTestCheck at its first unmet expectation, or a pass whose detail sums up what it
 * saw. find_samples_dir picks the folder, run_selftest_checks runs every check whatever the others
 * gave, and to_json adds the build's platform facts. run_headless_selftest ties these together: it
 * prints the JSON and turns all_passed into the exit status.
 */
#include "selftest.h"

#include <system_error>

#include "app_identity.h"
#include "runtime_info.h"
#include "tallyvale/ocr_spans.h"
#include "tallyvale/statement_file.h"
#include "tallyvale/statement_pdf.h"
#include "tallyvale/statement_reading.h"
#include "tallyvale/text.h"
#include "tallyvale/vector_spans.h"
#include "tallyvale/watch_batch.h"
#include "tallyvale/work_folder.h"

namespace tallyvale::desktop {

namespace {

namespace fs = std::filesystem;

// Each check expects these files in the samples folder. The watch-folder check copies all three,
// so a missing one fails it too.
constexpr std::string_view kChase = "chase-business-3p.pdf";
constexpr std::string_view kTampered = "tampered-discrepancy.pdf";
constexpr std::string_view kScanned = "scanned-chase-image.pdf";
// Shown in the pass detail as +$42.50. The failure messages spell out 4250, 44 and 8 literally, so
// change them together with these constants.
constexpr int64_t kTamperedDiscrepancyCents = 4250;
constexpr std::size_t kChaseTransactions = 44;
constexpr std::size_t kScannedMinimumTransactions = 8;
// The program's own folder plus up to seven above it.
constexpr int kParentsSearched = 8;

// Lossy decoding keeps paths that are not valid UTF-8 usable as report text.
std::string path_text(const fs::path& path) {
  return text::decode_utf8_lossy(path.native());
}

// The whole summary, for a failure detail that shows why a statement did not reconcile.
std::string describe(const ReconciliationSummary& summary) {
  return "ReconciliationSummary " + write_json(to_json(summary));
}

// The reconciled flag alone is not enough; the difference must also be exactly zero cents.
bool reconciled_to_the_cent(const ReconciliationSummary& summary) {
  return summary.reconciled && summary.discrepancy_cents == 0;
}

SelfTestCheck passed(std::string_view name, std::string detail) {
  return SelfTestCheck{.name = std::string(name), .passed = true, .detail = std::move(detail)};
}

SelfTestCheck failed(std::string_view name, std::string detail) {
  return SelfTestCheck{.name = std::string(name), .passed = false, .detail = std::move(detail)};
}

// A sample read as every statement file is: once from the disk, then the whole reading chain.
Result<StatementPdfReading> read_sample(const fs::path& path, std::string_view name) {
  const Result<std::string> bytes = read_statement_file(path.native(), StatementLinks::kFollow);
  if (!bytes) return Failure{bytes.error()};
  return read_statement_pdf(bytes.value(), path.native(), name, false, std::nullopt);
}

// Passes only when Chase reconciles with exactly 44 transactions and the tampered file fails with
// exactly +4250 cents. A read error of either file fails the check.
SelfTestCheck check_native_reconciliation(const fs::path& samples) {
  constexpr std::string_view kName = "native_core_reconciliation";
  const Result<StatementPdfReading> chase_reading = read_sample(samples / kChase, kChase);
  if (!chase_reading) return failed(kName, chase_reading.error());
  const StatementResult& chase = chase_reading.value().statement;
  if (!reconciled_to_the_cent(chase.reconciliation)) {
    return failed(kName,
                  "chase-business-3p.pdf failed to reconcile: " + describe(chase.reconciliation));
  }
  if (chase.transactions.size() != kChaseTransactions) {
    return failed(
        kName, "expected 44 chase transactions, got " + std::to_string(chase.transactions.size()));
  }

  const Result<StatementPdfReading> tampered_reading = read_sample(samples / kTampered, kTampered);
  if (!tampered_reading) return failed(kName, tampered_reading.error());
  const StatementResult& tampered = tampered_reading.value().statement;
  const ReconciliationSummary& summary = tampered.reconciliation;
  if (summary.reconciled || summary.discrepancy_cents != kTamperedDiscrepancyCents) {
    return failed(kName, "tampered-discrepancy.pdf expected +4250 cents discrepancy, got " +
                             describe(summary));
  }
  // Row indexes are zero-based and shown one-based: row_index 6 is reported as row #7. With no
  // discrepancy rows the detail says #0.
  const uint64_t first_row =
      summary.discrepancy_rows.empty() ? 0 : summary.discrepancy_rows.front().row_index + 1;
  return passed(kName, "chase-business-3p.pdf (" + std::to_string(chase.transactions.size()) +
                           " txns, $0.00 diff, engine=" + chase_reading.value().engine +
                           ") & tampered-discrepancy.pdf (+$42.50 variance pinpointed at row #" +
                           std::to_string(first_row) + ")");
}

SelfTestCheck check_scanned_ocr(const fs::path& samples) {
  constexpr std::string_view kName = "offline_scanned_pdf_ocr_reconciliation";
  const fs::path scanned = samples / kScanned;
  // The error_code keeps exists from throwing; an error reads as a missing file.
  std::error_code error;
  if (!fs::exists(scanned, error)) {
    return failed(kName, "Missing scanned PDF sample at " + path_text(scanned));
  }
  // The scanned sample must carry no vector text, so the reconciliation below can only come from
  // OCR.
  const Result<SpanExtraction> vector = extract_vector_spans(scanned.native());
  if (!vector) return failed(kName, vector.error());
  if (!vector.value().spans.empty()) {
    return failed(kName, "scanned-chase-image.pdf must have 0 vector text spans, but found " +
                             std::to_string(vector.value().spans.size()));
  }
  // No Tesseract path is given here.
  const Result<SpanExtraction> ocr = extract_ocr_spans(scanned.native(), std::nullopt);
  if (!ocr) return failed(kName, ocr.error());
  const std::vector<PageSpan>& spans = ocr.value().spans;
  if (spans.empty())
    return failed(kName, "Offline OCR extracted 0 spans from " + std::string(kScanned));
  // The OCR spans go straight into the reading chain, skipping the file reading that read_sample
  // does.
  const StatementResult statement = run_reading_chain(spans, kScanned).statement;
  const std::string count = std::to_string(statement.transactions.size());
  if (!reconciled_to_the_cent(statement.reconciliation)) {
    return failed(kName, "Scanned PDF OCR did not achieve $0.00 reconciliation (txns=" + count +
                             ", recon=" + describe(statement.reconciliation) + ")");
  }
  if (statement.transactions.size() < kScannedMinimumTransactions) {
    return failed(kName, "Expected >= 8 transactions from scanned-chase-image.pdf, got " + count);
  }
  return passed(kName, "scanned-chase-image.pdf verified 0 vector spans -> offline OCR (" +
                           ocr.value().engine + ") extracted " + std::to_string(spans.size()) +
                           " spans -> " + count + " txns RECONCILED ($0.00 diff)");
}

SelfTestCheck check_watch_folder(const fs::path& samples) {
  constexpr std::string_view kName = "watch_folder_batch_pipeline";
  // Private to this run (mode 0700) and removed with everything in it when the check ends.
  Result<WorkFolder> work = WorkFolder::create("tallyvale-watch-selftest-");
  if (!work) return failed(kName, work.error());
  const fs::path inbox = work.value().path() / "inbox";
  const fs::path output = work.value().path() / "output";
  // One error_code serves both calls: output is created only if inbox succeeded, and either
  // failure ends the check with its message.
  std::error_code created;
  fs::create_directories(inbox, created);
  if (!created) fs::create_directories(output, created);
  if (created) return failed(kName, created.message());

  for (std::string_view name : {kChase, kTampered, kScanned}) {
    std::error_code error;
    // The inbox is new and empty, so a copy fails only on a missing sample or a file system error.
    fs::copy_file(samples / name, inbox / name, error);
    if (error) return failed(kName, "Failed copying " + std::string(name) + ": " + error.message());
  }

  // The expected names below follow from these two formats: a .qbo file and an _audit.xlsx file
  // for each reconciled statement.
  const WatchFolderConfig config{.inbox_dir = path_text(inbox),
                                 .output_dir = path_text(output),
                                 .export_formats = {"qbo", "xlsx"},
                                 .tesseract_path = std::nullopt,
                                 .poll_interval_ms = 2000};
  const Result<WatchFolderRunResult> run = run_watch_batch(config, unix_seconds_now());
  if (!run) return failed(kName, run.error());
  const ReconciliationManifest& manifest = run.value().manifest;
  if (manifest.total_files != 3) {
    return failed(kName, "Expected 3 processed files, got " + std::to_string(manifest.total_files));
  }
  // Errors are not checked on their own, but any error leaves fewer than 2 reconciled or 1
  // needs_review. Its count is shown in the message.
  if (manifest.reconciled_count != 2 || manifest.needs_review_count != 1) {
    return failed(kName, "Expected 2 reconciled + 1 needs_review, got reconciled=" +
                             std::to_string(manifest.reconciled_count) +
                             ", needs_review=" + std::to_string(manifest.needs_review_count) +
                             ", errors=" + std::to_string(manifest.error_count));
  }
  for (std::string_view name :
       {"chase-business-3p.qbo", "chase-business-3p_audit.xlsx", "scanned-chase-image.qbo",
        "scanned-chase-image_audit.xlsx", "reconciliation-manifest.json"}) {
    const fs::path expected = output / name;
    std::error_code error;
    if (!fs::exists(expected, error)) {
      return failed(kName, "Expected output file missing: " + path_text(expected));
    }
    // On error, file_size returns the largest uintmax_t rather than 0, so a failed size query is
    // not reported as an empty file.
    if (fs::file_size(expected, error) == 0) {
      return failed(kName, "Expected output file is empty: " + path_text(expected));
    }
  }
  // The statement that did not reconcile must have no export in either format; the manifest still
  // counts it.
  for (std::string_view name : {"tampered-discrepancy.qbo", "tampered-discrepancy_audit.xlsx"}) {
    std::error_code error;
    if (fs::exists(output / name, error)) {
      return failed(kName, "Unreconciled tampered-discrepancy.pdf must NOT be exported!");
    }
  }
  return passed(kName,
                "batch processed 3 PDFs -> 2 reconciled (chase + scanned OCR -> .qbo + .xlsx), 1 "
                "withheld as needs_review (tampered), manifest verified");
}

}  // namespace

// An empty check list counts as all passed.
bool SelfTestReport::all_passed() const {
  for (const SelfTestCheck& check : checks) {
    if (!check.passed) return false;
  }
  return true;
}

OrderedJson to_json(const SelfTestReport& report) {
  OrderedJson checks = OrderedJson::array();
  for (const SelfTestCheck& check : report.checks) {
    checks.push_back(
        OrderedJson{{"name", check.name}, {"passed", check.passed}, {"detail", check.detail}});
  }
  OrderedJson out = OrderedJson::object();
  out["app"] = "Tallyvale Desktop";
  out["version"] = kAppVersion;
  out["os"] = target_os();
  out["arch"] = target_arch();
  out["ocrEngine"] = kOcrEngineName;
  out["samplesDir"] = report.samples_dir;
  out["allPassed"] = report.all_passed();
  out["checks"] = std::move(checks);
  return out;
}

// A named folder is used if it is a directory, without looking for the Chase sample inside it.
// Every searched candidate must hold kChase, and the first match in list order wins.
std::optional<fs::path> find_samples_dir(const std::optional<std::string>& samples_dir,
                                         const std::optional<fs::path>& current_dir,
                                         const std::optional<fs::path>& program_path) {
  std::error_code error;
  if (samples_dir && fs::is_directory(*samples_dir, error)) return fs::path(*samples_dir);

  const fs::path web_samples = fs::path("apps") / "web" / "public" / "samples";
  std::vector<fs::path> candidates;
  if (current_dir) {
    candidates.push_back(*current_dir / web_samples);
    candidates.push_back(*current_dir / ".." / web_samples);
    candidates.push_back(*current_dir / ".." / ".." / web_samples);
  }
  if (program_path) {
    fs::path folder = program_path->parent_path();
    // Stops early at the file system root, where a path is its own parent.
    for (int i = 0; i < kParentsSearched && !folder.empty(); ++i) {
      candidates.push_back(folder / web_samples);
      candidates.push_back(folder / "samples");
      if (folder == folder.parent_path()) break;
      folder = folder.parent_path();
    }
    // Installed: the program in <prefix>/bin, the samples in <prefix>/share/tallyvale/samples.
    candidates.push_back(program_path->parent_path() / ".." / "share" / "tallyvale" / "samples");
  }
  for (const fs::path& candidate : candidates) {
    // A failed existence check counts as not found and the search goes on.
    if (fs::exists(candidate / kChase, error)) return candidate;
  }
  return std::nullopt;
}

// There are always three entries, in this order, since each check returns rather than throws on
// failure.
SelfTestReport run_selftest_checks(const fs::path& samples_dir) {
  SelfTestReport report;
  report.samples_dir = path_text(samples_dir);
  report.checks.push_back(check_native_reconciliation(samples_dir));
  report.checks.push_back(check_scanned_ocr(samples_dir));
  report.checks.push_back(check_watch_folder(samples_dir));
  return report;
}

int run_headless_selftest(const std::optional<std::string>& samples_dir, std::ostream& out,
                          std::ostream& err) {
  std::error_code error;
  // A lookup that fails drops only its own source. /proc/self/exe exists on Linux; where it does
  // not, only the current directory and --samples-dir are searched.
  std::optional<fs::path> current_dir = fs::current_path(error);
  if (error) current_dir.reset();
  std::optional<fs::path> program_path = fs::read_symlink("/proc/self/exe", error);
  if (error) program_path.reset();

  const std::optional<fs::path> samples = find_samples_dir(samples_dir, current_dir, program_path);
  if (!samples) {
    err << "[headless-selftest] ERROR: Could not locate samples directory containing "
           "chase-business-3p.pdf. Pass --samples-dir <path>.\n";
    return 1;
  }
  const SelfTestReport report = run_selftest_checks(*samples);
  std::string rendered;
  // If rendering throws, a minimal object still goes to `out`, so a reader of the output gets
  // parseable JSON that reports failure.
  try {
    rendered = write_json(to_json(report), JsonStyle::kPretty);
  } catch (const std::exception&) {
    rendered = R"({"allPassed":false})";
  }
  out << rendered << '\n' << std::flush;
  // The exit status comes from the report itself, not from whether rendering succeeded.
  return report.all_passed() ? 0 : 1;
}

}  // namespace tallyvale::desktop
