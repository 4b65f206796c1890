// Another reading's words on the pages where the text layer drew text no reader can see:
// Poppler reads such text too, so its words that lie where hidden text lies are left out.
#pragma once

#include <vector>

#include "tallyvale/records.h"
#include "tallyvale/span_extraction.h"

namespace tallyvale {

// Leaves out of `words` (boxes with y at their top, as Poppler's) every word that lies mostly
// inside the box of a hidden piece of `drawn` on its page. A word that lies as much inside a
// piece that is seen stays, unless only the hidden piece holds its text: hidden text drawn
// over or under seen text (a covered amount and the amount written over it) is told apart by
// its text.
void drop_hidden_words(std::vector<PageSpan>& words, const std::vector<DrawnText>& drawn);

}  // namespace tallyvale
