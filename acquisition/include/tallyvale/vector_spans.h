// The text layer of a PDF file as positioned spans: each page's own content streams, read for
// the text operators of the content interpreter (content_spans.h).
#pragma once

#include <string>
#include <string_view>

#include "tallyvale/pdf_password.h"
#include "tallyvale/result.h"
#include "tallyvale/span_extraction.h"

namespace tallyvale {

// Spans of every page in page-tree order, engine "pdf_vector". Fails only when the file cannot
// be read or parsed, or exceeds a bound of extraction_limits.h (pages, operands or array items
// of one operation, decoded content, spans): "Failed to load PDF '{path}': {reason}", the reason
// naming the bound ("more than 5000 pages"). Below the document everything degrades to fewer
// spans: a damaged page, undecodable content or a missing box.
// When 84% or less of the text reads as printable ASCII, the text is read a second time through
// the fonts (Poppler's text boxes, one span per word, y at the top of the box), and that reading
// is returned when it reads better: letters where the first has garbage, or a higher share. A
// failure of the second reading keeps the first.
// An encrypted file opens with the password of `open` (pdf_password.h); without the right one it
// fails with kPasswordRequired or kPasswordIncorrect as the reason.
Result<SpanExtraction> extract_vector_spans(const std::string& path,
                                            const PdfOpenOptions& open = {});

// The same for a file's bytes already read (read_statement_file); `path` only names the file in
// the failure message.
Result<SpanExtraction> extract_vector_spans_from_bytes(std::string_view bytes,
                                                       const std::string& path,
                                                       const PdfOpenOptions& open = {});

}  // namespace tallyvale
