// The text spans of one page's content stream: the text-positioning and text-showing
// operators that tabular statements use, and nothing of fonts, graphics state or clipping.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

// Appends the spans of a page `page_height` points tall to `spans`, in content order, with y
// measured from the top. When the content does not decode (a bad token, an unbalanced bracket,
// an inline image without its end) it appends nothing at all, not even the spans before the
// fault, and returns false.
bool append_content_spans(std::string_view content, uint32_t page, double page_height,
                          std::vector<PageSpan>& spans);

}  // namespace tallyvale
