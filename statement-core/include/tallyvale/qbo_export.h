// The QuickBooks Web Connect export: an OFX 2.2 document with one statement response, a bank
// statement or, for a card, a credit-card statement.
#pragma once

#include <cstdint>
#include <string>

#include "tallyvale/export_format.h"
#include "tallyvale/records.h"

namespace tallyvale {

// "20240131120000": the date at noon, without UTC offset or fraction.
std::string ofx_datetime(int32_t year, uint32_t month, uint32_t day);

// UTF-8, LF line ends, two spaces of indentation per level; never fails.
ExportResult export_qbo(const StatementResult& statement);

}  // namespace tallyvale
