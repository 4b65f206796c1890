// spans: the positioned text of a PDF file, from its text layer or through OCR.
#include <iostream>

#include "command.h"
#include "interrupt.h"
#include "password_option.h"
#include "tallyvale/acquire.h"

namespace tallyvale::cli {

namespace {

// OCR takes seconds a page, so it reports on standard error as it goes.
void report_ocr_progress(uint32_t pages_read, uint32_t page_count) {
  // For example, (0, 3) prints "OCR: rendered 3 pages", and (1, 3) prints "OCR: 1 of 3 pages
  // read".
  if (pages_read == 0) {
    std::cerr << "OCR: rendered " << page_count << (page_count == 1 ? " page\n" : " pages\n");
  } else {
    std::cerr << "OCR: " << pages_read << " of " << page_count << " pages read\n";
  }
}

int run_spans(const Args& args) {
  if (args.positionals().empty()) throw UsageError("a PDF file is required");
  // Built before OCR starts any program, so SIGINT and SIGTERM are blocked from then on. Its flag
  // goes both to OCR and to the password question, so Ctrl-C can end either, and it is destroyed
  // when the function returns.
  const Interrupts interrupts;
  OcrOptions options;
  options.on_progress = report_ocr_progress;
  options.cancel = &interrupts.flag();
  const std::string& path = args.positionals().front();
  const Result<SpanExtraction> extraction = read_with_password<SpanExtraction>(
      args, path, &interrupts.flag(), [&](const PdfOpenOptions& open) {
        return acquire_statement_spans(path, args.flag("--ocr"), args.option("--tesseract"),
                                       options, open);
      });
  // The signal is checked before the result: a read that stopped on cancel reports the signal,
  // with its error appended, and exits with 128 plus the signal number, 130 for SIGINT.
  if (interrupts.requested()) {
    std::cerr << interrupts.description() << (extraction ? "" : ": " + extraction.error()) << '\n';
    return interrupts.exit_status();
  }
  if (!extraction) {
    const int status = finish(Failure{extraction.error()});
    explain_password_failure(extraction.error());
    return status;
  }
  // Written piece by piece: a long statement's JSON need not be in memory all at once.
  write_json(extraction.value(), style_of(args), std::cout);
  // The flush brings any write error into the stream's state, which is tested next.
  std::cout << '\n' << std::flush;
  if (!std::cout) {
    std::cerr << "Failed to write the spans to standard output\n";
    return 1;
  }
  return 0;
}

}  // namespace

// At most one positional, the PDF path; run_spans itself rejects none.
const Command kSpansCommand = {
    "spans",
    "print the positioned text spans of a PDF (its text layer, or OCR)",
    "Usage: tallyvale-cli spans FILE [--ocr] [--tesseract PATH] [--password PASSWORD]\n"
    "                           [--pretty]\n"
    "\n"
    "Prints the SpanExtraction JSON of a PDF: the spans of its text layer, or, when it has no\n"
    "text at all or --ocr is given, the words that Tesseract reads on pages rendered by\n"
    "pdftoppm. PATH is the Tesseract program (default: tesseract from the PATH). OCR reports\n"
    "its progress on standard error.\n"
    "A password-protected PDF opens with PASSWORD (its user or owner password); without it,\n"
    "when standard input is a terminal, the password is asked for there and not shown. Other\n"
    "users of the machine can see a PASSWORD given on the command line, never one typed.\n"
    "Ctrl-C stops OCR and its programs and removes its files; the exit status is then 130.\n",
    {.value_options = {"--tesseract", "--password"},
     .flags = {"--ocr", "--pretty", "--help"},
     .max_positionals = 1},
    run_spans,
};

}  // namespace tallyvale::cli
