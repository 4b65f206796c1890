// Spans of a scanned PDF through two programs on the user's machine: Poppler's pdftoppm renders
// the pages at 300 dots per inch and Tesseract reads the words of each page image.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tallyvale/result.h"
#include "tallyvale/span_extraction.h"

namespace tallyvale {

// Pages read so far out of the rendered pages; 0 right after rendering. Called from the OCR
// workers, one call at a time.
using OcrProgress = std::function<void(uint32_t pages_read, uint32_t page_count)>;

struct OcrOptions {
  OcrProgress on_progress;
  // Tesseract processes at a time; 0 means one per core. The result is the same for any value.
  uint32_t parallel_pages = 0;
  // Set by another thread (a stop request, Ctrl-C) to end the OCR early: the programs running
  // are killed with everything they started, no further page is read, the work folder is
  // removed, and the call fails with kOcrCancelled. Not owned; may be null.
  const std::atomic<bool>* cancel = nullptr;
};

inline constexpr std::string_view kOcrCancelled = "OCR was cancelled";

// The configured path trimmed, when it is not blank; otherwise "tesseract" from the PATH (on
// Windows first the default installation folder's program, when something is there).
std::string resolve_tesseract_program(const std::optional<std::string>& configured_path);

// Spans of every rendered page image, engine "tesseract_tsv". The work folder
// "tallyvale-ocr-{ns}" in the temporary folder is gone when this returns, whatever happened.
// A PDF of more than kMaxOcrPages pages (as Poppler counts them) is refused before any page is
// rendered. Failures, each naming the cause after ": " where there is one:
//   "Failed to create temp OCR directory: ..."
//   "OCR reads at most 200 pages: the PDF has {n} pages"
//   "OCR was cancelled"
//   "Local Tesseract OCR requires 'pdftoppm' (Poppler) in PATH to rasterize PDF pages: ..."
//   "pdftoppm failed to rasterize PDF: ..."
//   "Failed to list rendered OCR pages: ..."
//   "pdftoppm produced zero page images for OCR"
//   "Failed to invoke local Tesseract at '{program}': .... Install Tesseract OCR locally or
//    specify its path in Desktop settings."
//   "Tesseract OCR failed on page {i}: ..." (the lowest failing page)
Result<SpanExtraction> extract_ocr_spans(const std::string& pdf_path,
                                         const std::optional<std::string>& tesseract_path,
                                         const OcrOptions& options = {});

// The same for a file's bytes already read (read_statement_file): they are written into the work
// folder for pdftoppm, and a failure to write them is "Failed writing temporary OCR PDF: ...".
Result<SpanExtraction> extract_ocr_spans_from_bytes(
    std::string_view bytes, const std::optional<std::string>& tesseract_path,
    const OcrOptions& options = {});

}  // namespace tallyvale
