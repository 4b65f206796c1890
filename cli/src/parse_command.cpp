// parse: a PDF statement read whole (text layer or OCR, the standard and the careful reading,
// reconciliation) and printed as StatementResult JSON, with its status as the exit status.
#include <filesystem>
#include <iostream>

#include "command.h"
#include "password_option.h"
#include "reading_options.h"
#include "tallyvale/reconcile.h"
#include "tallyvale/statement_file.h"
#include "tallyvale/statement_pdf.h"

namespace tallyvale::cli {

namespace {

// Exit status for a statement that was read but did not reconcile, apart from 1 for errors and 2
// for usage errors.
constexpr int kNeedsReviewExit = 3;

// pages_read of 0 marks the end of rendering: (0, 1) prints "OCR: rendered 1 page", and (2, 5)
// prints "OCR: 2 of 5 pages read".
void report_ocr_progress(uint32_t pages_read, uint32_t page_count) {
  if (pages_read == 0) {
    std::cerr << "OCR: rendered " << page_count << (page_count == 1 ? " page\n" : " pages\n");
  } else {
    std::cerr << "OCR: " << pages_read << " of " << page_count << " pages read\n";
  }
}

int run_parse(const Args& args) {
  // Checked first, so a missing FILE is a usage error with exit status 2 through main, not a read
  // failure.
  if (args.positionals().empty()) throw UsageError("a PDF file is required");
  const std::string& path = args.positionals().front();
  // Parsed before the file is read, so a bad --locale or --account throws UsageError without
  // touching the PDF.
  const ReadingChoices choices = reading_choices_of(args, AccountOption::kTaken);
  // The file's bytes are read once and reused when the read is repeated with a typed password.
  const Result<std::string> bytes = read_statement_file(path, StatementLinks::kFollow);
  if (!bytes) return finish(Failure{bytes.error()});
  OcrOptions options;
  options.on_progress = report_ocr_progress;
  const std::string file_name = std::filesystem::path(path).filename().string();
  // parse sets up no Interrupts, so neither OCR nor the password question gets a cancel flag here.
  const Result<StatementPdfReading> reading =
      read_with_password<StatementPdfReading>(args, path, nullptr, [&](const PdfOpenOptions& open) {
        return read_statement_pdf(bytes.value(), path, file_name, args.flag("--ocr"),
                                  args.option("--tesseract"), options, choices, open);
      });
  if (!reading) {
    // finish runs first, so the password hint comes after the failure message on standard error.
    const int status = finish(Failure{reading.error()});
    explain_password_failure(reading.error());
    return status;
  }

  const StatementResult& statement = reading.value().statement;
  // The JSON goes out before the summary line; if writing it fails, that status is returned and no
  // summary is printed.
  const int status = finish(write_json(statement, style_of(args)));
  if (status != 0) return status;
  const ReconciliationSummary& summary = statement.reconciliation;
  // The engine's verdict, the one convert, the Watch Folder and the Workbench take.
  const bool reconciled = summary.reconciled;
  // The summary goes to standard error, so standard output holds only the JSON.
  std::cerr << file_name << ": " << (reconciled ? "reconciled" : "needs review") << ", "
            << statement.transactions.size() << " transactions, " << reading.value().engine
            << ", discrepancy " << format_money(summary.discrepancy_cents) << '\n';
  // For example, summary.reconciled false gives 3 even though the JSON was printed.
  return reconciled ? 0 : kNeedsReviewExit;
}

}  // namespace

const Command kParseCommand = {
    "parse",
    "read a PDF statement whole and print it reconciled, as StatementResult JSON",
    "Usage: tallyvale-cli parse FILE [--ocr] [--tesseract PATH] [--pretty] [--locale L]\n"
    "                           [--statement-type T] [--profile NAME] [--account N]\n"
    "                           [--password PASSWORD]\n"
    "\n"
    "Reads the PDF's text layer (or OCR when it has no text or --ocr is given), reads the\n"
    "statement with the standard rules and, when those do not reconcile, once more with the\n"
    "careful layout reading, and prints the StatementResult JSON. A one-line summary (status,\n"
    "transactions, how it was read, discrepancy) goes to standard error.\n"
    "When detection guesses wrong, the options say how to read the file, and the statement's\n"
    "warnings name them: L is us, day-first-dot, day-first-comma or india (how dates and\n"
    "amounts are printed), T is bank or card, NAME is a bank profile (chase, bank_of_america,\n"
    "wells_fargo, mercury, stripe, wise, amex or universal_adaptive) and N reads the Nth of\n"
    "several accounts in the file.\n"
    "A password-protected PDF opens with PASSWORD (its user or owner password); without it,\n"
    "when standard input is a terminal, the password is asked for there and not shown. Other\n"
    "users of the machine can see a PASSWORD given on the command line, never one typed.\n"
    "Exit status: 0 when it reconciles with at least one transaction, 3 when it needs review,\n"
    "1 on an error.\n",
    {.value_options = {"--tesseract", "--locale", "--statement-type", "--profile", "--account",
                       "--password"},
     .flags = {"--ocr", "--pretty", "--help"},
     .max_positionals = 1},
    run_parse,
};

}  // namespace tallyvale::cli
