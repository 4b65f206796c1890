// Lays out statement text as PageSpan lists row by row, each row a set of cells at given x
// positions, so tests read like the page they describe.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale::testing {

struct Cell {
  double x;
  std::string text;
};

class SpanBuilder {
 public:
  // Spans get this height; widths are estimated as characters x height x 0.5.
  explicit SpanBuilder(double font_size = 10, double line_gap = 14, double top = 60)
      : font_size_(font_size), line_gap_(line_gap), top_(top), y_(top) {}

  // Continues on the given page, starting again at the top.
  SpanBuilder& page(uint32_t page) {
    page_ = page;
    y_ = top_;
    return *this;
  }

  // One row of cells at the current y; the next row goes one line gap lower.
  SpanBuilder& row(const std::vector<Cell>& cells) {
    row_at(y_, cells);
    y_ += line_gap_;
    return *this;
  }

  // One row at an explicit y, leaving the running position alone.
  SpanBuilder& row_at(double y, const std::vector<Cell>& cells) {
    for (const Cell& cell : cells) {
      spans_.push_back(PageSpan{page_, cell.x, y, width_of(cell.text), font_size_, cell.text});
    }
    return *this;
  }

  // Moves the running position down by `gap` points.
  SpanBuilder& skip(double gap) {
    y_ += gap;
    return *this;
  }

  const std::vector<PageSpan>& spans() const { return spans_; }

 private:
  double width_of(const std::string& text) const {
    return static_cast<double>(text.size()) * font_size_ * 0.5;
  }

  double font_size_;
  double line_gap_;
  double top_;
  double y_;
  uint32_t page_ = 1;
  std::vector<PageSpan> spans_;
};

}  // namespace tallyvale::testing
