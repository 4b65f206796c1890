// convert: PDF statements in, accounting exports out, for every statement that reconciles to
// the cent. The others are reported as needing review and nothing is written for them.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "command.h"
#include "interrupt.h"
#include "password_option.h"
#include "reading_options.h"
#include "tallyvale/output_names.h"
#include "tallyvale/reconcile.h"
#include "tallyvale/replace_file.h"
#include "tallyvale/statement_file.h"
#include "tallyvale/statement_pdf.h"

namespace tallyvale::cli {

namespace {

// Exit status when no file failed but some statement did not reconcile; an error's status 1 takes
// precedence.
constexpr int kNeedsReviewExit = 3;

std::vector<ExportFormat> formats_of(const Args& args) {
  std::vector<std::string> ids = args.option_values("--format");
  // With no --format given, the defaults are QBO and XLSX.
  if (ids.empty()) ids = {"qbo", "xlsx"};
  std::vector<ExportFormat> formats;
  for (const std::string& id : ids) {
    const auto format = parse_export_format(id);
    // Thrown before the output directory is created or any file is read.
    if (!format) throw UsageError("unknown export format '" + id + "'");
    // Duplicates are dropped and first-seen order is kept: "--format csv --format qbo --format
    // csv" gives csv, then qbo.
    bool seen = false;
    for (ExportFormat f : formats)
      seen = seen || f == *format;
    if (!seen) formats.push_back(*format);
  }
  return formats;
}

void report_ocr_progress(const std::string& file, uint32_t pages_read, uint32_t page_count) {
  // A count of zero pages read announces the start with the total, using "page" for a single page.
  // Later calls report progress.
  if (pages_read == 0) {
    std::cerr << file << ": OCR of " << page_count << (page_count == 1 ? " page\n" : " pages\n");
  } else {
    std::cerr << file << ": OCR " << pages_read << " of " << page_count << " pages read\n";
  }
}

enum class Outcome { kReconciled, kNeedsReview, kError };

// Converts one file and prints its line; returns how it ended.
Outcome convert_one(const std::string& path, std::size_t index,
                    const std::vector<ExportFormat>& formats,
                    const std::filesystem::path& output_dir, OutputNames& names, const Args& args,
                    const ReadingChoices& choices, const Interrupts& interrupts,
                    bool& password_missing) {
  const std::string file_name = std::filesystem::path(path).filename().string();
  OcrOptions options;
  // The callback captures the local file name by reference, so these options must not be used
  // after this function returns.
  options.on_progress = [&file_name](uint32_t read, uint32_t count) {
    report_ocr_progress(file_name, read, count);
  };
  // The interrupt flag lets Ctrl-C cancel an OCR that is in progress.
  options.cancel = &interrupts.flag();
  // The file is read once; the lambda given to read_with_password reuses these bytes for whatever
  // open attempts it makes.
  const Result<std::string> bytes = read_statement_file(path, StatementLinks::kFollow);
  const Result<StatementPdfReading> reading =
      bytes ? read_with_password<StatementPdfReading>(
                  args, path, &interrupts.flag(),
                  [&](const PdfOpenOptions& open) {
                    return read_statement_pdf(bytes.value(), path, file_name, args.flag("--ocr"),
                                              args.option("--tesseract"), options, choices, open);
                  })
            : Result<StatementPdfReading>(Failure{bytes.error()});
  if (!reading) {
    std::cout << file_name << ": error: " << reading.error() << '\n';
    // A missing password is only recorded here; the explanation is printed once, at the end of the
    // run.
    password_missing =
        password_missing || password_problem(reading.error()) == PasswordProblem::kRequired;
    return Outcome::kError;
  }

  const StatementResult& statement = reading.value().statement;
  const ReconciliationSummary& summary = statement.reconciliation;
  // The status line is left open, and each branch below finishes it with its own ending.
  std::cout << file_name << ": " << (summary.reconciled ? "reconciled" : "needs review") << ", "
            << statement.transactions.size() << " transactions, " << reading.value().engine
            << ", discrepancy " << format_money(summary.discrepancy_cents);
  // An unreconciled statement ends here, so it never reaches the export loop.
  if (!summary.reconciled) {
    std::cout << " (" << summary.status_message << "); no exports written\n";
    return Outcome::kNeedsReview;
  }

  const std::string stem = output_stem(file_name);
  std::string written;
  for (ExportFormat format : formats) {
    const std::filesystem::path target =
        output_dir / names.claim(output_file_name(stem, format), index);
    // Formats are rendered and saved one at a time. A save failure returns at once and leaves this
    // file's earlier formats written.
    const ExportBinaryResult file = render_export(statement, format);
    if (const Result<bool> saved = replace_file(target, file.bytes, TargetName::kGenerated);
        !saved) {
      std::cout << "; error: Failed to save export to '" << target.string()
                << "': " << saved.error() << '\n';
      return Outcome::kError;
    }
    written += (written.empty() ? "" : ", ") + target.filename().string();
  }
  std::cout << "; wrote " << written << '\n';
  return Outcome::kReconciled;
}

int run_convert(const Args& args) {
  // Checked first, before the formats or the output directory are touched.
  if (args.positionals().empty()) throw UsageError("at least one PDF file is required");
  const std::vector<ExportFormat> formats = formats_of(args);
  // Reading choices are parsed once and applied to every file.
  const ReadingChoices choices = reading_choices_of(args, AccountOption::kTaken);
  const std::filesystem::path output_dir = args.option("-o").value_or(".");
  std::error_code error;
  // create_directories with an error_code does not treat an existing directory as an error.
  std::filesystem::create_directories(output_dir, error);
  if (error) {
    std::cerr << "Failed to create output directory '" << output_dir.string()
              << "': " << error.message() << '\n';
    return 1;
  }

  // Ctrl-C cancels the OCR in progress (its file's line says so) and converts no further file.
  const Interrupts interrupts;
  bool any_error = false;
  bool any_review = false;
  bool password_missing = false;
  OutputNames names;
  std::size_t done = 0;
  // The interrupt is checked before each file. Because done counts the file that was running, an
  // interrupt during the second of five files reports "stopped after 2 of 5".
  for (; done < args.positionals().size() && !interrupts.requested(); ++done) {
    const Outcome outcome = convert_one(args.positionals()[done], done, formats, output_dir, names,
                                        args, choices, interrupts, password_missing);
    any_error = any_error || outcome == Outcome::kError;
    any_review = any_review || outcome == Outcome::kNeedsReview;
  }
  // An interrupt decides the exit status ahead of errors and reviews and skips the password
  // explanation.
  if (interrupts.requested()) {
    std::cerr << interrupts.description() << ": stopped after " << done << " of "
              << args.positionals().size() << " files\n";
    return interrupts.exit_status();
  }
  // Once for the run, however many files wanted a password.
  if (password_missing) explain_password_failure(kPasswordRequired);
  // An error outranks a review: one failed file and one unreconciled file exit with 1.
  if (any_error) return 1;
  return any_review ? kNeedsReviewExit : 0;
}

}  // namespace

// The high positional limit lets FILE be given any practical number of times, and --format is the
// only repeatable option.
const Command kConvertCommand = {
    "convert",
    "acquire, parse and reconcile PDF statements and write exports of those that reconcile",
    "Usage: tallyvale-cli convert FILE... [--format ID]... [-o DIR] [--ocr] [--tesseract PATH]\n"
    "                             [--locale L] [--statement-type T] [--profile NAME]\n"
    "                             [--account N] [--password PASSWORD]\n"
    "\n"
    "Reads each PDF (its text layer, or OCR when it has no text or --ocr is given), parses and\n"
    "reconciles it and prints one line: name, status, transactions, engine, discrepancy.\n"
    "Only statements that reconcile to the cent get their exports, written into DIR (default:\n"
    "the current folder) as stem.qbo, stem_audit.xlsx, stem_xero.csv, stem.iif or stem.csv;\n"
    "a name that an earlier FILE of the same run wrote gets a number (stem_2.qbo).\n"
    "ID is qbo, iif, csv, xero or xlsx and may be repeated (default: qbo and xlsx).\n"
    "When detection guesses wrong, the options say how to read every FILE, and each statement's\n"
    "warnings name them: L is us, day-first-dot, day-first-comma or india (how dates and\n"
    "amounts are printed), T is bank or card, NAME is a bank profile (chase, bank_of_america,\n"
    "wells_fargo, mercury, stripe, wise, amex or universal_adaptive) and N reads the Nth of\n"
    "several accounts in each file.\n"
    "Password-protected files open with PASSWORD (files that need none are read as they are);\n"
    "without it, when standard input is a terminal, each such file's password is asked for\n"
    "there and not shown. Other users of the machine can see a PASSWORD given on the command\n"
    "line, never one typed.\n"
    "Exit status: 0 when every file reconciled, 3 when some need review, 1 on an error,\n"
    "130 after Ctrl-C, which cancels an OCR in progress and removes its files.\n",
    {.value_options = {"-o", "--tesseract", "--locale", "--statement-type", "--profile",
                       "--account", "--password"},
     .flags = {"--ocr", "--help"},
     .max_positionals = 100000,
     .repeated_options = {"--format"}},
    run_convert,
};

}  // namespace tallyvale::cli
