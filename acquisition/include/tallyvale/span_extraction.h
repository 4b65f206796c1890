// The positioned text spans of one PDF and how they were obtained: the text layer or OCR.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"
#include "tallyvale/records_json.h"

namespace tallyvale {

inline constexpr std::string_view kVectorEngine = "pdf_vector";
inline constexpr std::string_view kOcrEngine = "tesseract_tsv";

struct SpanExtraction {
  std::vector<PageSpan> spans;  // in page order, within a page in reading order of the source
  uint32_t page_count = 0;
  std::string engine{kVectorEngine};
  bool used_ocr = false;
  uint64_t vector_span_count = 0;  // spans the text layer gave; 0 for OCR results

  bool operator==(const SpanExtraction&) const = default;
};

// Keys in the order spans, pageCount, engine, usedOcr, vectorSpanCount.
OrderedJson to_json(const SpanExtraction& extraction);

// The same text as write_json(to_json(extraction), style), written without building the JSON
// tree first: for a long statement the tree costs more than the extraction itself.
std::string write_json(const SpanExtraction& extraction, JsonStyle style = JsonStyle::kCompact);

// The same text written to `out` piece by piece, so that it is never all in memory at once.
void write_json(const SpanExtraction& extraction, JsonStyle style, std::ostream& out);

// Positions are reported to the hundredth of a point, halves rounded away from zero.
double round_hundredths(double value);

// The span at the given position with every number rounded to hundredths, or nothing when one of
// them is not a finite number after rounding (1e306 * 100 overflows): such text is on no page,
// and JSON has no way to write it. Every producer of spans makes them through this.
std::optional<PageSpan> rounded_span(uint32_t page, double x, double y, double width, double height,
                                     std::string_view text);

}  // namespace tallyvale
