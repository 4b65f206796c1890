// The generic CSV export (byte order mark, fourteen columns) and Xero's bank-statement CSV.
#pragma once

#include "tallyvale/export_format.h"
#include "tallyvale/records.h"

namespace tallyvale {

// UTF-8 with a byte order mark, CR LF line ends, one line per transaction.
ExportResult export_standard_csv(const StatementResult& statement);

// Xero's six columns, UTF-8 without a byte order mark, CR LF line ends.
ExportResult export_xero_csv(const StatementResult& statement);

}  // namespace tallyvale
