// The audit workbook: an XLSX package whose "Transactions" sheet lists every row with live SUM
// totals and whose "Reconciliation" sheet recomputes the reconciliation with formulas.
#pragma once

#include <string_view>

#include "tallyvale/export_format.h"
#include "tallyvale/records.h"

namespace tallyvale {

// The five fixed parts of the package, entry name and text, in archive order.
struct XlsxFixedPart {
  std::string_view name;
  std::string_view text;
};
extern const XlsxFixedPart kXlsxFixedParts[5];

// Runs the reconciliation again on the statement's header balances and rows; never reads the
// stored reconciliation and never fails.
ExportBinaryResult export_audit_xlsx(const StatementResult& statement);

}  // namespace tallyvale
