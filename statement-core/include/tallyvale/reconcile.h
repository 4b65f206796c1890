// Reconciliation: beginning + credits - debits must equal the printed ending balance, and
// every printed running balance must equal the balance computed up to its row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

ReconciliationSummary reconcile(std::optional<int64_t> beginning_balance_cents,
                                std::optional<int64_t> ending_balance_cents,
                                const std::vector<Transaction>& transactions);

// The one verdict on a statement, which every shell, the Watch Folder's gate and the page's badge
// take: the arithmetic of `reconcile`, and for a statement read from a PDF (one that carries
// where its figures were printed) the evidence behind it. Such a statement is reconciled only
// with at least one row (or, for a month without activity, no table at all and both balances
// printed apart and equal), with its two balances from two different printed places or derived
// from printed figures, and with no printed total of its rows that the rows contradict.
ReconciliationSummary decide_reconciliation(const StatementResult& statement);

// Whether the statement says where its figures were printed: every reading of a PDF does.
bool carries_sources(const StatementResult& statement);

inline constexpr std::string_view kNoRowsStatus =
    "No transaction rows were read from this statement.";
inline constexpr std::string_view kOneValueStatus =
    "Both balances were read from one printed value.";

// "-$1,234.56": the dollar sign whatever the statement's currency.
std::string format_money(int64_t cents);

}  // namespace tallyvale
