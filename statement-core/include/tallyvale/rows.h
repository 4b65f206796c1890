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
  // A transaction table was found: a column header row, or rows read.
  bool table_found = false;
};

// Reads the non-noise lines once in document order. `period` and `default_year` give the year
// of rows printed without one; `source_file` is stamped on every transaction, and each keeps
// where it was printed. A dated line with an amount is a row, whatever its words, unless it
// adds up the rows above it, is its table's opening or closing balance, or repeats a row.
ExtractedRows extract_rows(const std::vector<StatementLine>& lines, BankProfile profile,
                           const std::optional<StatementPeriod>& period, int32_t default_year,
                           std::string_view source_file);

}  // namespace tallyvale
