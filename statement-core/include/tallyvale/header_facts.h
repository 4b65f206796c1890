// Facts printed around the transaction tables: statement period, account digits and kind,
// currency, and the beginning and ending balances.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tallyvale/amount.h"
#include "tallyvale/date.h"
#include "tallyvale/line_assembly.h"
#include "tallyvale/records.h"

namespace tallyvale {

struct HeaderFacts {
  std::optional<StatementPeriod> period;  // the first period found
  std::string account_last4{kUnknownAccountLast4};
  std::string account_label{kDefaultAccountLabel};
  std::string currency{kDefaultCurrency};
  std::optional<int64_t> beginning_balance_cents;
  std::optional<int64_t> ending_balance_cents;
  // Year of rows printed without one: the period's end year, else a fixed year.
  int32_t default_year = kDefaultStatementYear;
  // Where each balance was read: its page, its line and its amount.
  std::optional<PrintedSource> beginning_balance_source;
  std::optional<PrintedSource> ending_balance_source;
  // Every total of the rows the statement prints ("Total deposits"), in document order, each a
  // magnitude in the statement's terms.
  std::vector<PrintedTotal> printed_totals;

  bool operator==(const HeaderFacts&) const = default;
};

// One pass over all lines in document order, noise included (the header repeats the period
// and account on furniture lines that line assembly may have marked). A balance is the value
// printed after its own label and before the next label on its line; a value under a label
// that is no balance (vocabulary::kNotBalanceLabels) never is one.
HeaderFacts extract_header_facts(const std::vector<StatementLine>& lines);

// The amount nearest the right edge of a line: cells from last to first, each as a whole and
// then token by token from its end, so "Balance on December 1, 2026 $1,234.56" gives 123456.
std::optional<ParsedAmount> rightmost_amount(const StatementLine& line);

}  // namespace tallyvale
