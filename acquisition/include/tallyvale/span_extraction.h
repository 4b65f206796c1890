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

// A piece of text the text layer draws: its page, its box (x from the left, y from the top, in
// points), its text as the text layer spells it, and whether a reader can see it.
struct DrawnText {
  uint32_t page = 1;
  SourceBox box{};
  std::string text{};
  bool hidden = false;

  bool operator==(const DrawnText&) const = default;
};

struct SpanExtraction {
  std::vector<PageSpan> spans;  // in page order, within a page in reading order of the source
  uint32_t page_count = 0;
  std::string engine{kVectorEngine};
  bool used_ocr = false;
  uint64_t vector_span_count = 0;  // spans the text layer gave; 0 for OCR results
  // Pieces of the text layer left out because no reader can see them (invisible, covered,
  // clipped, too small or off the page).
  uint64_t hidden_span_count = 0;
  // Every piece drawn on the pages that hold hidden ones, so that another reading of the same
  // pages (Poppler's words) can leave out the same text. Not written to JSON.
  std::vector<DrawnText> drawn_text{};
  // The spans are words with their y at the top of each word (OCR's, or Poppler's when the text
  // layer's own glyph codes did not read); otherwise y is each span's baseline. Not written.
  bool word_tops = false;

  bool operator==(const SpanExtraction&) const = default;
};

// Keys in the order spans, pageCount, engine, usedOcr, vectorSpanCount, and hiddenSpanCount
// after them only when it is not 0.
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
