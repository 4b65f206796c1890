// Builds StatementLine lists directly, cell by cell at given x positions, for tests of the
// stages that read assembled lines (profiles, header facts, rows).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tallyvale/line_assembly.h"

namespace tallyvale::testing {

struct At {
  double x;
  std::string text;
  std::optional<double> x_end = std::nullopt;  // default: 5 points per byte of text
};

class LineBuilder {
 public:
  // Continues on the given page with line numbers from 1.
  LineBuilder& page(uint32_t page) {
    page_ = page;
    line_index_ = 0;
    return *this;
  }

  LineBuilder& line(const std::vector<At>& cells) { return add(cells, false); }

  // A line that line assembly marked as page furniture.
  LineBuilder& noise(const std::vector<At>& cells) { return add(cells, true); }

  // A one-cell line at x 50.
  LineBuilder& text(const std::string& text) { return line({{50, text}}); }

  const std::vector<StatementLine>& lines() const { return lines_; }

 private:
  LineBuilder& add(const std::vector<At>& cells, bool is_noise) {
    StatementLine line;
    line.page = page_;
    line.line_index = ++line_index_;
    line.y = 60.0 + 14.0 * line_index_;
    line.page_height = 792;
    line.is_noise = is_noise;
    for (const At& at : cells) {
      const double x_end = at.x_end.value_or(at.x + 5.0 * static_cast<double>(at.text.size()));
      // Placed as a text layer's span of height 10 on this baseline.
      line.cells.push_back(LineCell{at.text, at.x, x_end, line.y, 10,
                                    SourceBox{at.x, line.y - 10, x_end, line.y + 2.5}});
      if (!line.text.empty()) line.text += ' ';
      line.text += at.text;
    }
    lines_.push_back(std::move(line));
    return *this;
  }

  uint32_t page_ = 1;
  uint32_t line_index_ = 0;
  std::vector<StatementLine> lines_;
};

// One one-cell line per text, at x 50.
inline std::vector<StatementLine> text_lines(const std::vector<std::string>& texts) {
  LineBuilder builder;
  for (const std::string& text : texts)
    builder.text(text);
  return builder.lines();
}

}  // namespace tallyvale::testing
