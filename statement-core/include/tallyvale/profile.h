// Which bank issued a statement, recognised from the words of its first lines.
#pragma once

#include <vector>

#include "tallyvale/line_assembly.h"
#include "tallyvale/records.h"

namespace tallyvale {

// Looks at the first lines of the document (noise included, since the bank's name often sits
// in the page header); universal_adaptive when no bank's words are found.
BankProfile detect_profile(const std::vector<StatementLine>& lines);

}  // namespace tallyvale
