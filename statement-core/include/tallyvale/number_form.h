// Which mark a document writes its cents after, decided from all of its amounts together:
// "1.234,56" and "715,64" are decimal comma, "1,234.56" and "715.64" decimal point.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/line_assembly.h"

namespace tallyvale {

// True when amounts are written with a decimal comma at least four times as often as with a
// decimal point.
bool reads_decimal_comma(const std::vector<StatementLine>& lines);

// The text with dots and commas exchanged in every word shaped as an amount with cents
// ("1.234,56" <-> "1,234.56"); every other byte stays, and exchanging twice gives the text back.
std::string swap_decimal_marks(std::string_view text);

}  // namespace tallyvale
