// spans: the positioned text of a PDF file, from its text layer or through OCR.
#include <iostream>

#include "command.h"
#include "interrupt.h"
#include "tallyvale/acquire.h"

namespace tallyvale::cli {

namespace {

// OCR takes seconds a page, so it reports on standard error as it goes.
void report_ocr_progress(uint32_t pages_read, uint32_t page_count) {
  if (pages_read == 0) {
    std::cerr << "OCR: rendered " << page_count << (page_count == 1 ? " page\n" : " pages\n");
  } else {
    std::cerr << "OCR: " << pages_read << " of " << page_count << " pages read\n";
  }
}

int run_spans(const Args& args) {
  if (args.positionals().empty()) throw UsageError("a PDF file is required");
  const Interrupts interrupts;
  OcrOptions options;
  options.on_progress = report_ocr_progress;
  options.cancel = &interrupts.flag();
  const Result<SpanExtraction> extraction = acquire_statement_spans(
      args.positionals().front(), args.flag("--ocr"), args.option("--tesseract"), options);
  if (interrupts.requested()) {
    std::cerr << interrupts.description() << (extraction ? "" : ": " + extraction.error()) << '\n';
    return interrupts.exit_status();
  }
  if (!extraction) return finish(Failure{extraction.error()});
  // Written piece by piece: a long statement's JSON need not be in memory all at once.
  write_json(extraction.value(), style_of(args), std::cout);
  std::cout << '\n' << std::flush;
  if (!std::cout) {
    std::cerr << "Failed to write the spans to standard output\n";
    return 1;
  }
  return 0;
}

}  // namespace

const Command kSpansCommand = {
    "spans",
    "print the positioned text spans of a PDF (its text layer, or OCR)",
    "Usage: tallyvale-cli spans FILE [--ocr] [--tesseract PATH] [--pretty]\n"
    "\n"
    "Prints the SpanExtraction JSON of a PDF: the spans of its text layer, or, when it has no\n"
    "text at all or --ocr is given, the words that Tesseract reads on pages rendered by\n"
    "pdftoppm. PATH is the Tesseract program (default: tesseract from the PATH). OCR reports\n"
    "its progress on standard error.\n"
    "Ctrl-C stops OCR and its programs and removes its files; the exit status is then 130.\n",
    {.value_options = {"--tesseract"},
     .flags = {"--ocr", "--pretty", "--help"},
     .max_positionals = 1},
    run_spans,
};

}  // namespace tallyvale::cli
