// The size of a document's page tree, measured before QPDF lists the pages: QPDF makes a copy of
// a page for every further time the tree lists it, so a small file that lists one page a
// hundred thousand times costs gigabytes once listed.
#pragma once

#include <qpdf/QPDF.hh>

#include <cstddef>

namespace tallyvale {

// True when the page tree lists at most `limit` pages, a page listed twice counting twice. A node
// reached again (a loop) is not walked again; a document without a catalog or page tree, or with
// a damaged one, lists none here and is left to QPDF to judge.
bool page_tree_within(QPDF& pdf, std::size_t limit);

}  // namespace tallyvale
