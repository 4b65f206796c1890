// The row pass: statement lines become transactions, steered by section titles, column header
// rows and the statement period.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/date.h"
#include "tallyvale/line_assembly.h"
#include "tallyvale/records.h"

namespace tallyvale {

struct ExtractedRows {
  std::vector<Transaction> transactions;  // document order, ids and fitids assigned
  // The statement period to report: the header's, or without one the first and last
  // transaction's dates in document order.
  std::optional<std::string> period_start;
  std::optional<std::string> period_end;
};

// Reads the non-noise lines once in document order. `period` and `default_year` give the year
// of rows printed without one; `source_file` is stamped on every transaction.
ExtractedRows extract_rows(const std::vector<StatementLine>& lines, BankProfile profile,
                           const std::optional<StatementPeriod>& period, int32_t default_year,
                           std::string_view source_file);

}  // namespace tallyvale
