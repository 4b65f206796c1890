// Line assembly: a flat list of positioned spans becomes the visual lines of each page, each
// line keeping its horizontal structure as cells, with page furniture marked as noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

// What a span's y marks: the baseline of its glyphs (text layers, pdf.js) or the top of the
// word (OCR, Poppler's words).
enum class SpanAnchor : uint8_t { kBaseline, kTop };

// One horizontally merged run of text.
struct LineCell {
  std::string text;   // trimmed texts of the merged spans, joined by single spaces
  double x = 0;       // left edge of the first span
  double x_end = 0;   // rightmost right edge of the merged spans
  double y = 0;       // y of the first span, after orientation correction
  double height = 0;  // effective height of the first span
  // Where the merged spans' glyphs were printed, in the spans' own coordinates (before any
  // orientation correction, which is for reading only); all zero when no span had a place.
  SourceBox box;

  bool operator==(const LineCell&) const = default;
};

struct StatementLine {
  std::vector<LineCell> cells;  // left to right
  std::string text;             // the cells' texts joined by single spaces
  double y = 0;
  double page_height = 0;
  uint32_t page = 0;
  uint32_t line_index = 0;  // 1-based within the page
  bool is_noise = false;    // page furniture, ignored by row extraction

  bool operator==(const StatementLine&) const = default;
};

struct LineSet {
  std::vector<StatementLine> lines;  // ascending page, top to bottom within a page
  uint32_t page_count = 0;
  uint32_t filtered_noise_lines = 0;
};

// Whether a page whose header words sit below its footer words is turned over. Spans from
// font- and transform-aware readers are already measured from the top, and an upright page
// may print "Page n of m" at its top, so the careful reading keeps them as they are.
enum class Orientation : uint8_t { kCorrect, kKeep };

LineSet assemble_lines(const std::vector<PageSpan>& spans,
                       Orientation orientation = Orientation::kCorrect,
                       SpanAnchor anchor = SpanAnchor::kBaseline);

// The smallest box holding both; a box of all zeros is no place and gives way to the other.
SourceBox united_box(const SourceBox& a, const SourceBox& b);

// The box of a line's cells together (all zeros for a line without a placed cell).
SourceBox line_box(const StatementLine& line);

// The box of the `length` bytes at `offset` in the cell's text, estimated from their position
// among the text's bytes: a cell's spans are measured whole, not glyph by glyph.
SourceBox word_box(const LineCell& cell, std::size_t offset, std::size_t length);

// The same for a piece of text that is a view into `cell.text`; the whole cell's box otherwise.
SourceBox word_box(const LineCell& cell, std::string_view piece);

// Key under which headers and footers are recognised across pages: white space dropped,
// digits turned into "#", ASCII letters lower-cased ("Page 2 of 5" -> "page#of#").
std::string normalize_repeat_key(std::string_view text);

}  // namespace tallyvale
