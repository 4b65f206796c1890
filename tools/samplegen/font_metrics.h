// Advance widths of the two standard fonts the samples use, so that amounts can be right-aligned
// and columns kept apart exactly as a PDF viewer draws them.
#pragma once

#include <string_view>

namespace samplegen {

enum class Font { kHelvetica, kHelveticaBold };

// Width of one printable ASCII character in thousandths of the font size.
int glyph_width(Font font, char c);

// Kerning between two neighbouring characters in thousandths of the font size (negative pulls
// them together); 0 for pairs the table does not list.
int kerning(char left, char right);

// Width in points of `text` set at `size`, with or without the pair kerning above.
double text_width(Font font, double size, std::string_view text, bool kerned = false);

}  // namespace samplegen
