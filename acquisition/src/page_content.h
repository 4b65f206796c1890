// What one page of a loaded document contributes to text extraction: its height and the
// bytes of its own content streams.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <cstddef>
#include <optional>
#include <string>

#include "geometry.h"
#include "tallyvale/extraction_limits.h"

namespace tallyvale {

// The decoded bytes the pages of one document may still use. Every byte a decoder delivers is
// taken from it, also those of a page that goes over its own limit, so that one stream shared by
// many pages is paid for at every page.
class ContentBudget {
 public:
  explicit ContentBudget(std::size_t bytes = kMaxDocumentContentBytes) : remaining_(bytes) {}

  // Takes `bytes`, or marks the budget exhausted for good and returns false when they do not fit.
  bool take(std::size_t bytes) {
    if (exhausted_ || bytes > remaining_) {
      exhausted_ = true;
      return false;
    }
    remaining_ -= bytes;
    return true;
  }
  bool exhausted() const { return exhausted_; }

 private:
  std::size_t remaining_;
  bool exhausted_ = false;
};

// Height from the page's MediaBox, its own or the nearest ancestor's; 792 when the box is
// missing, malformed or 10 points tall or less.
double page_height(QPDFObjectHandle page);

// The part of user space the page shows: its crop box (the media box when it has none) within
// its media box, both looked up through the page tree as readers inherit them. Nothing when
// neither is a box of four numbers: then no text counts as off the page.
std::optional<Box> page_crop_box(QPDFObjectHandle page);

// One stream's data, decoded (raw when its filters fail), within `limit` bytes and `budget` as
// page_content; nothing beyond them or when not even the raw data can be read.
std::optional<std::string> stream_content(QPDFObjectHandle stream,
                                          std::size_t limit = kMaxPageContentBytes,
                                          ContentBudget* budget = nullptr);

// The page's Contents: one stream, or the referenced streams of an array in order,
// concatenated. Each stream is decompressed, or taken raw when its filters fail. Nothing when
// the total would exceed `limit` bytes (more decoded content than kMaxPageContentBytes is what
// a compression bomb gives, never a statement page), or when `budget` runs out.
std::optional<std::string> page_content(QPDFObjectHandle page,
                                        std::size_t limit = kMaxPageContentBytes,
                                        ContentBudget* budget = nullptr);

}  // namespace tallyvale
