// The text spans of one page's content stream: every text-showing operator, placed through the
// text and transformation matrices, and only text a reader can see (content_interpreter.h says
// what hides text). Without the page's resources no form is drawn and every colour space but the
// device ones counts as unknown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

// Appends the spans of a page `page_height` points tall to `spans`, in content order, with y
// measured from the top of the page to the baseline where each text's line starts (showing text
// does not move the next span); nothing is off the page. When the content does not decode (a bad
// token, an unbalanced bracket, an inline image without its end) it appends nothing at all, not
// even the spans before the fault, and returns false. The same happens when the content exceeds a
// bound of extraction_limits.h: operands or array items of one operation, or `spans` reaching
// kMaxDocumentSpans (the list is the document's); then `over_limit`, when given, is set to the
// bound exceeded ("more than 1000 operands in one operation on page 3"), and to "" otherwise.
bool append_content_spans(std::string_view content, uint32_t page, double page_height,
                          std::vector<PageSpan>& spans, std::string* over_limit = nullptr);

}  // namespace tallyvale
