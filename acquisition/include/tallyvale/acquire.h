// The one way the shells obtain the spans of a PDF file: its text layer, or OCR when the text
// layer holds no text at all or OCR is asked for.
#pragma once

#include <optional>
#include <string>

#include "tallyvale/ocr_spans.h"
#include "tallyvale/result.h"
#include "tallyvale/span_extraction.h"

namespace tallyvale {

// Forced OCR runs OCR only. Otherwise the text layer's spans when there is at least one; a file
// that does not load fails with the load message and is never rendered; a file without any
// text goes to OCR, and so does one whose text is garbage (looks_like_garbage): fonts that
// cannot be decoded leave nothing to read but the printed glyphs.
Result<SpanExtraction> acquire_statement_spans(const std::string& pdf_path, bool force_ocr,
                                               const std::optional<std::string>& tesseract_path,
                                               const OcrOptions& options = {});

}  // namespace tallyvale
