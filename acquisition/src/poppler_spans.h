// A second reading of a text layer that does not decode byte by byte: Poppler's text boxes,
// which honour font encodings, ToUnicode maps and the pages' transformation matrices.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tallyvale/pdf_password.h"
#include "tallyvale/span_extraction.h"

namespace tallyvale {

// One span per text box (a word) of every page, pages numbered from 1, in the frame of the OCR
// spans: x the box's left edge and y its top, in points from the page's top left; width and
// height the box's size; text trimmed; numbers rounded to hundredths. Engine "pdf_vector".
// An encrypted document opens with the password of `open`. Nothing when Poppler cannot open the
// document, it needs another password, or Poppler fails reading it, and nothing when the
// document has more than kMaxPdfPages pages or kMaxDocumentSpans spans.
std::optional<SpanExtraction> extract_poppler_spans(std::string_view pdf_bytes,
                                                    const PdfOpenOptions& open = {});

// The pages of the PDF file as Poppler counts them, and so as many as pdftoppm renders; nothing
// when Poppler cannot open the file.
std::optional<uint32_t> poppler_page_count(const std::string& pdf_path);

}  // namespace tallyvale
