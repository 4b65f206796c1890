// Reconciliation: beginning + credits - debits must equal the printed ending balance, and
// every printed running balance must equal the balance computed up to its row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

ReconciliationSummary reconcile(std::optional<int64_t> beginning_balance_cents,
                                std::optional<int64_t> ending_balance_cents,
                                const std::vector<Transaction>& transactions);

// "-$1,234.56": the dollar sign whatever the statement's currency.
std::string format_money(int64_t cents);

}  // namespace tallyvale
