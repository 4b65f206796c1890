// The parse pipeline: positioned text spans of one PDF in, one reconciled statement out.
// It never fails; a thin result shows as warnings and as the reconciliation status.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/line_assembly.h"
#include "tallyvale/records.h"

namespace tallyvale {

inline constexpr std::string_view kNoTransactionsWarning =
    "No transaction rows were detected in this PDF. Verify it contains selectable text (not a "
    "flat scanned image).";
inline constexpr std::string_view kNoActivityWarning =
    "No transactions were printed for this period: its opening and closing balances are equal.";
inline constexpr std::string_view kBalancesMissingWarning =
    "Beginning or Ending balance was not automatically found in the statement header; you can "
    "set them manually to reconcile.";

// Text a reader cannot see (invisible, covered, clipped, too small or off the page) is left out
// of the reading by the span producers, and the statement says so.
std::string hidden_text_warning(std::size_t pieces);

// `file_name` is the PDF's name without folder; it is kept unchanged in the metadata and
// stamped on every transaction. `profile`, when given, is the bank the user says issued it.
// `anchor` says what the spans' y marks, so that every figure keeps the box it was printed in.
StatementResult parse_statement(const std::vector<PageSpan>& spans, std::string_view file_name,
                                std::optional<BankProfile> profile = std::nullopt,
                                SpanAnchor anchor = SpanAnchor::kBaseline);

// The statement as the plain parse entry has always given it: without where its figures were
// printed, and so reconciled by its arithmetic alone.
StatementResult without_sources(StatementResult statement);

// After a user's edit: directions follow the signs again, every fitid is assigned again over
// the list in its order, and the reconciliation is recomputed. Everything else is kept.
StatementResult reconcile_statement(StatementResult statement);

}  // namespace tallyvale
