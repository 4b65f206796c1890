// Fonts whose character codes stand for no characters: a reader that honours font encodings
// can only report their glyph numbers, which look like text but are not.
#pragma once

#include <qpdf/QPDF.hh>

namespace tallyvale {

// True when the document holds a composite (Type0) font without a ToUnicode map whose
// character collection is not one of Adobe's published ones (Identity, as subset fonts use):
// its codes are glyph numbers with no characters behind them.
bool has_undecodable_font(QPDF& pdf);

}  // namespace tallyvale
