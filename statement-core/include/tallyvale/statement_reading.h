// The whole reading of a statement's spans: the standard reading, and the careful reading when
// the standard one does not reconcile. Every shell that turns a PDF into a statement uses it.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "tallyvale/line_assembly.h"
#include "tallyvale/reading_choices.h"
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

// What the y of each set of spans marks: a text layer's and the page's spans stand on their
// baseline, OCR's and Poppler's words hang from their top.
struct SpanAnchors {
  SpanAnchor spans = SpanAnchor::kBaseline;
  SpanAnchor careful_spans = SpanAnchor::kTop;
};

// `careful_spans` gives the spans for the careful reading (font- and transform-aware ones when
// the caller has them); it is called only when the standard reading is not final, and when it
// is empty or gives no spans the careful reading uses `spans`.
//
// With the user's `choices`, the standard reading runs only when they fit its forms (US dates
// and amounts, a bank account, the first account), with the chosen bank; otherwise the careful
// reading reads as chosen. The statement's warnings then name the choices.
StatementReading run_reading_chain(const std::vector<PageSpan>& spans, std::string_view file_name,
                                   const std::function<std::vector<PageSpan>()>& careful_spans = {},
                                   const ReadingChoices& choices = {},
                                   const SpanAnchors& anchors = {});

}  // namespace tallyvale
