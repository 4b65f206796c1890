// watch: the Watch Folder from the command line. One batch over the inbox with --once, or a
// batch now and another whenever the inbox changes, until Ctrl-C.
#include <chrono>
#include <iostream>

#include "command.h"
#include "interrupt.h"
#include "reading_options.h"
#include "tallyvale/export_format.h"
#include "tallyvale/text.h"
#include "tallyvale/watch_batch.h"
#include "tallyvale/watch_folder_manager.h"

namespace tallyvale::cli {

namespace {

WatchFolderConfig config_of(const Args& args) {
  WatchFolderConfig config;
  config.inbox_dir = args.required_option("--inbox");
  config.output_dir = args.required_option("--output");
  config.export_formats = args.option_values("--format");
  for (const std::string& id : config.export_formats) {
    if (!parse_export_format(id)) throw UsageError("unknown export format '" + id + "'");
  }
  config.tesseract_path = args.option("--tesseract");
  if (const auto interval = args.option("--interval")) {
    const auto ms = text::parse_digits<uint64_t>(*interval);
    if (!ms) throw UsageError("--interval must be a whole number of milliseconds");
    config.poll_interval_ms = *ms;
  }
  // Every file of the inbox is read as chosen; which account is the file's own question.
  config.choices = reading_choices_of(args, AccountOption::kNotTaken);
  return config;
}

void print_run(const WatchFolderRunResult& run) {
  const ReconciliationManifest& m = run.manifest;
  std::cout << m.total_files << (m.total_files == 1 ? " file: " : " files: ") << m.reconciled_count
            << " reconciled, " << m.needs_review_count << " need review, " << m.error_count
            << (m.error_count == 1 ? " error" : " errors") << "; manifest " << run.manifest_path
            << std::endl;
}

// Ctrl-C cancels the OCR in progress; the run still records every file, the cancelled ones as
// errors, and the tool then exits with the signal's status.
int run_once(const WatchFolderConfig& config) {
  const Interrupts interrupts;
  const Result<WatchFolderRunResult> run =
      run_watch_batch(config, std::nullopt, &interrupts.flag());
  if (!run) {
    std::cerr << run.error() << '\n';
    return 1;
  }
  print_run(run.value());
  if (interrupts.requested()) {
    std::cerr << interrupts.description() << '\n';
    return interrupts.exit_status();
  }
  return 0;
}

int run_watching(const WatchFolderConfig& config) {
  // Before the watcher's thread starts, so that it leaves the signals to this one.
  Interrupts interrupts;
  WatchFolderManager manager;
  const Result<WatchFolderStatus> started = manager.start(config, &interrupts.flag());
  if (!started) {
    std::cerr << started.error() << '\n';
    return 1;
  }
  print_run(*started.value().last_report);
  std::cerr << "Watching " << config.inbox_dir << " every "
            << clamp_poll_interval(config.poll_interval_ms).count() << " ms; Ctrl-C stops.\n";

  uint64_t runs_shown = started.value().total_runs;
  std::optional<std::string> error_shown;
  // Prints what the watcher did since the last look.
  const auto show_news = [&](const WatchFolderStatus& status) {
    if (status.total_runs != runs_shown && status.last_report) print_run(*status.last_report);
    if (status.last_error && status.last_error != error_shown) {
      std::cerr << "Run failed: " << *status.last_error << '\n';
    }
    runs_shown = status.total_runs;
    error_shown = status.last_error;
  };
  while (!interrupts.wait_for(std::chrono::milliseconds(250))) {
    show_news(manager.status());
  }
  // A batch in progress ends at once, its OCR cancelled, and its outcome is shown too.
  show_news(manager.stop());
  std::cerr << "Stopped.\n";
  return 0;
}

int run_watch(const Args& args) {
  const WatchFolderConfig config = config_of(args);
  return args.flag("--once") ? run_once(config) : run_watching(config);
}

}  // namespace

const Command kWatchCommand = {
    "watch",
    "convert every PDF of an inbox folder once, or again whenever the folder changes",
    "Usage: tallyvale-cli watch --inbox DIR --output DIR [--format ID]... [--once]\n"
    "                           [--interval MS] [--tesseract PATH] [--locale L]\n"
    "                           [--statement-type T] [--profile NAME]\n"
    "\n"
    "Reads every PDF in the inbox (text layer, or OCR for scanned files), writes the exports of\n"
    "each statement that reconciles to the cent into the output folder, holds back the others,\n"
    "and records the run in reconciliation-manifest.json there. Prints one line per run.\n"
    "With --once it runs one batch and exits; otherwise it runs again whenever a PDF in the\n"
    "inbox appears, changes or goes (checked every MS milliseconds, 500 to 60000, default\n"
    "2500) until Ctrl-C, which cancels an OCR in progress (recorded in the manifest as an\n"
    "error) and stops at once.\n"
    "ID is qbo, iif, csv, xero or xlsx and may be repeated (default: qbo and xlsx).\n"
    "When detection guesses wrong, the options say how to read every PDF of the inbox, and each\n"
    "statement's warnings name them: L is us, day-first-dot, day-first-comma or india (how\n"
    "dates and amounts are printed), T is bank or card, NAME is a bank profile (chase,\n"
    "bank_of_america, wells_fargo, mercury, stripe, wise, amex or universal_adaptive).\n"
    "Exit status: 0, or 1 when a run cannot use its folders; with --once, 130 after Ctrl-C.\n",
    {.value_options = {"--inbox", "--output", "--interval", "--tesseract", "--locale",
                       "--statement-type", "--profile"},
     .flags = {"--once", "--help"},
     .max_positionals = 0,
     .repeated_options = {"--format"}},
    run_watch,
};

}  // namespace tallyvale::cli
