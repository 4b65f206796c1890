// Stable transaction identifiers (FITIDs): re-parsing the same statement reproduces them,
// and identical rows on one statement still get different ones.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

// Upper-cased, only spaces and ASCII letters and digits kept, trimmed.
std::string normalized_description(std::string_view description);

// Assigns every transaction's fitid in list order.
void assign_fitids(std::vector<Transaction>& transactions);

}  // namespace tallyvale
