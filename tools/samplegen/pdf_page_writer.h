// A letter-size page of placed text and simple rules, serialised into PDF content with a chosen
// set of text-positioning operators, and the QPDF writer that turns pages into a reproducible file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font_metrics.h"

namespace samplegen {

inline constexpr double kPageWidth = 612;
inline constexpr double kPageHeight = 792;

enum class Align { kLeft, kRight };

// How a page positions its text. Each sample uses one, so that together they cover every
// operator a statement reader has to follow.
enum class TextOperators {
  kMatrix,        // one BT block per run, placed with an unscaled Tm, shown with Tj
  kRelative,      // one BT block per line, runs reached with Td from the previous run
  kLeading,       // one BT block per page: T* for the usual line distance, TD otherwise
  kScaledKerned,  // 1 Tf and a Tm that carries the size; TJ arrays with pair kerning and
                  // word gaps written as adjustments instead of spaces
};

struct TextRun {
  double x = 0;    // left edge, points from the page's left edge
  double top = 0;  // baseline, points below the page's top edge
  Font font = Font::kHelvetica;
  double size = 9;
  std::string text;
};

class Page {
 public:
  explicit Page(TextOperators operators) : operators_(operators) {}

  // `x` is the left edge, or the right edge for Align::kRight; positions are kept to 1/100 pt.
  void text(double x, double top, Font font, double size, std::string_view text,
            Align align = Align::kLeft);
  void rule(double x0, double x1, double top, double line_width = 0.5);
  void shade(double x, double top, double width, double height, double gray);

  const std::vector<TextRun>& runs() const { return runs_; }
  TextOperators operators() const { return operators_; }

  // Refuses runs that a reader would merge into one cell or whose baselines are so close that
  // they would be read as one jumbled line; the message names the texts.
  void check_separation() const;

  std::string graphics_content() const { return graphics_; }
  std::string text_content() const;

 private:
  TextOperators operators_;
  std::vector<TextRun> runs_;
  std::string graphics_;
};

// Writes the pages as a PDF with QPDF: Helvetica and Helvetica-Bold (standard fonts, WinAnsi),
// uncompressed content, no dates, and an /ID derived from the content, so the same pages always
// give the same bytes. With `contents_array` each page's graphics and text are two streams.
void write_text_pdf(const std::vector<Page>& pages, const std::string& path, bool contents_array);

// Writes one page whose only content is an 8-bit grey image stretched over the whole page.
void write_image_pdf(uint32_t width, uint32_t height, const std::string& grey_pixels,
                     const std::string& path);

// A number as PDF content writes it: at most two decimals, no trailing zeros.
std::string pdf_number(double value);

}  // namespace samplegen
