// The QuickBooks IIF export: tab-separated, one balanced TRNS/SPL pair per transaction.
#pragma once

#include <string>
#include <string_view>

#include "tallyvale/export_format.h"
#include "tallyvale/records.h"

namespace tallyvale {

// IIF has no quoting: tabs, CRs and LFs become spaces, then white space is trimmed at both ends.
std::string iif_field(std::string_view text);

// UTF-8 without byte order mark, CR LF line ends; never fails.
ExportResult export_iif(const StatementResult& statement);

}  // namespace tallyvale
