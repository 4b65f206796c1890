// Which of day and month a document prints first in its numeric dates, decided from all of its
// dates together: "13/07" can only be day first, "07/13" only month first, and "07/06" either.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/line_assembly.h"

namespace tallyvale {

// True when some date that starts a cell has a first part above 12 and none has a second part
// above 12. Two-part dates with a dot are amounts ("4.20"), never dates.
bool reads_day_first(const std::vector<StatementLine>& lines);

// The text with day and month exchanged in every word shaped as a numeric date ("13/07/2023"
// -> "07/13/2023", "1-12" -> "12-1"); every other byte stays. Each word keeps its length, and
// exchanging twice gives the text back.
std::string swap_day_and_month(std::string_view text);

}  // namespace tallyvale
