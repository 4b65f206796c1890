// Helvetica and Helvetica-Bold widths from the fonts' published metrics (printable ASCII only).
#include "font_metrics.h"

#include <array>
#include <stdexcept>
#include <string>

namespace samplegen {
namespace {

// Characters 32 (space) to 126 (tilde), with WinAnsi's straight quote and grave accent.
constexpr std::array<int, 95> kHelvetica = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // ' '../
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0..?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @..O
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P.._
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `..o
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p..~

constexpr std::array<int, 95> kHelveticaBold = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,  // ' '../
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,  // 0..?
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,  // @..O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,  // P.._
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,  // `..o
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};      // p..~

struct KernPair {
  char left;
  char right;
  int amount;
};

// A few of the pairs that visibly tighten in statement text; all stay well above the -180
// threshold at which a text extractor reads an adjustment as a word gap.
constexpr std::array<KernPair, 22> kKernPairs = {{
    {'A', 'T', -90},  {'A', 'V', -70},  {'A', 'W', -50}, {'A', 'Y', -100}, {'L', 'T', -110},
    {'L', 'Y', -140}, {'P', 'A', -80},  {'T', 'A', -90}, {'T', 'a', -120}, {'T', 'e', -120},
    {'T', 'o', -120}, {'V', 'A', -80},  {'V', 'a', -70}, {'W', 'A', -60},  {'W', 'a', -40},
    {'Y', 'A', -110}, {'Y', 'o', -100}, {'r', '.', -50}, {'r', ',', -50},  {'y', '.', -100},
    {'y', ',', -100}, {'v', 'a', -25},
}};

}  // namespace

int glyph_width(Font font, char c) {
  if (c < 32 || c > 126) {
    throw std::invalid_argument("sample text must be printable ASCII, got byte " +
                                std::to_string(static_cast<unsigned char>(c)));
  }
  const auto& widths = font == Font::kHelvetica ? kHelvetica : kHelveticaBold;
  return widths[static_cast<size_t>(c - 32)];
}

int kerning(char left, char right) {
  for (const KernPair& pair : kKernPairs) {
    if (pair.left == left && pair.right == right) return pair.amount;
  }
  return 0;
}

double text_width(Font font, double size, std::string_view text, bool kerned) {
  int units = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    units += glyph_width(font, text[i]);
    if (kerned && i + 1 < text.size()) units += kerning(text[i], text[i + 1]);
  }
  return units * size / 1000.0;
}

}  // namespace samplegen
