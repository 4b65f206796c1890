// The statements behind the bundled samples: fictitious holders, accounts and bookings laid out
// in the styles of the banks they imitate.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "statement_layout.h"

namespace samplegen {

// "1,234.56" or "-1,234.56" in cents; anything else is a mistake in the tables and throws.
int64_t cents(std::string_view amount);

// The seven text samples, in the order their files are listed in the samples folder.
std::vector<StatementData> text_samples();

// The one-page statement that is printed and scanned into scanned-chase-image.pdf.
StatementData scanned_chase_source();

}  // namespace samplegen
