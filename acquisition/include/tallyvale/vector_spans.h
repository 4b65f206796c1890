// The text layer of a PDF file as positioned spans: each page's own content streams, read for
// the text operators of the content interpreter (content_spans.h).
#pragma once

#include <string>

#include "tallyvale/result.h"
#include "tallyvale/span_extraction.h"

namespace tallyvale {

// Spans of every page in page-tree order, engine "pdf_vector". Fails only when the file cannot
// be read or parsed: "Failed to load PDF '{path}': {reason}". Below the document everything
// degrades to fewer spans: a damaged page, undecodable content or a missing box.
Result<SpanExtraction> extract_vector_spans(const std::string& path);

}  // namespace tallyvale
