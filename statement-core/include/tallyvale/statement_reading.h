// The whole reading of a statement's spans: the standard reading, and the careful reading when
// the standard one does not reconcile. Every shell that turns a PDF into a statement uses it.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

struct StatementReading {
  StatementResult statement;
  bool careful = false;  // the careful reading gave the statement
};

// A reading that reconciles to the cent with at least one transaction is final.
bool is_final_reading(const StatementResult& statement);

// Of two readings that are not final, the one that explains more of the printed statement:
// more balances found, then more printed running balances matched, then more rows read; the
// standard reading on a tie.
bool explains_more(const StatementResult& careful, const StatementResult& standard);

// `careful_spans` gives the spans for the careful reading (font- and transform-aware ones when
// the caller has them); it is called only when the standard reading is not final, and when
// empty the careful reading uses `spans`.
StatementReading run_reading_chain(
    const std::vector<PageSpan>& spans, std::string_view file_name,
    const std::function<std::vector<PageSpan>()>& careful_spans = {});

}  // namespace tallyvale
