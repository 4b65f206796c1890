#include "page_tree.h"

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <exception>
#include <set>
#include <vector>

namespace tallyvale {

namespace {

// Walks the tree as QPDF does: a kid with /Kids is a node of the tree, any other dictionary is
// a page, and what is not a dictionary is skipped. Pages are counted as they are met, so the
// walk stops at the first page over the limit however long the /Kids arrays are.
bool walk_within(QPDFObjectHandle root, std::size_t limit) {
  std::vector<QPDFObjectHandle> nodes{root};
  std::set<QPDFObjGen> walked;
  std::size_t pages = 0;
  while (!nodes.empty()) {
    QPDFObjectHandle node = nodes.back();
    nodes.pop_back();
    if (node.isIndirect() && !walked.insert(node.getObjGen()).second) continue;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) continue;
    const int count = kids.getArrayNItems();
    for (int i = 0; i < count; ++i) {
      QPDFObjectHandle kid = kids.getArrayItem(i);
      if (!kid.isDictionary()) continue;
      if (kid.hasKey("/Kids")) {
        nodes.push_back(kid);
      } else if (++pages > limit) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool page_tree_within(QPDF& pdf, std::size_t limit) {
  try {
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    return !root.isDictionary() || walk_within(root, limit);
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace tallyvale
