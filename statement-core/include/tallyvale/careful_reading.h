// The careful reading: a second, deterministic reading of a statement's spans for layouts the
// standard rows do not read. Tables are found by their column headers, balances by their
// labels anywhere on the page, and records may run over several lines (or carry no columns at
// all, as in pages printed from a browser's reading view).
#pragma once

#include <string_view>
#include <vector>

#include "tallyvale/line_assembly.h"
#include "tallyvale/reading_choices.h"
#include "tallyvale/records.h"

namespace tallyvale {

// How a statement read this way names its reading.
inline constexpr std::string_view kCarefulReadingEngine = "pdf_text_layout";

// Never fails: what it cannot read shows as warnings and as the reconciliation status. The
// statement carries a warning naming the reading, the number form and the statement type.
// What `choices` names is taken as the user says instead of detected. `anchor` says what the
// spans' y marks, so that every figure keeps the box it was printed in.
StatementResult read_statement_carefully(const std::vector<PageSpan>& spans,
                                         std::string_view file_name,
                                         const ReadingChoices& choices = {},
                                         SpanAnchor anchor = SpanAnchor::kBaseline);

}  // namespace tallyvale
