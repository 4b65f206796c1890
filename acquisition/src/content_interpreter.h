// The content interpreter's full interface: a page's content read with its resources (forms
// drawn in place, fonts, colour spaces, graphics-state dictionaries) and its crop box, so that
// text no reader can see is left out. content_spans.h is the same reading without them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour.h"
#include "geometry.h"
#include "tallyvale/records.h"
#include "tallyvale/span_extraction.h"

namespace tallyvale {

struct FontFacts {
  double bytes_per_code = 1;  // two for composite fonts
  double size_scale = 1;      // a Type 3 font's matrix against the usual thousandth of a unit
};

// What a graphics-state dictionary changes; nothing where it says nothing.
struct GraphicsStateFacts {
  std::optional<double> fill_alpha;
  std::optional<double> stroke_alpha;
  std::optional<bool> plain;  // no blend mode but Normal and no soft mask
};

class ContentResources;

enum class XObjectKind { kNone, kImage, kForm };

struct XObjectFacts {
  XObjectKind kind = XObjectKind::kNone;
  bool opaque = false;  // an image without masks, or a form that paints nothing through one
  // Forms: their decoded content, matrix, box and resources (the drawer's when they have none),
  // and a number no other form of the document has.
  std::shared_ptr<const std::string> content;
  Matrix matrix;
  std::optional<Box> bbox;
  std::shared_ptr<ContentResources> resources;
  uint64_t id = 0;
  bool over_budget = false;  // the document's content budget ran out decoding it
};

// The named resources of a page or form. Names are without the slash. Unknown names give the
// defaults: one byte per code, an unknown colour space, no change, no XObject.
class ContentResources {
 public:
  virtual ~ContentResources() = default;
  virtual FontFacts font(std::string_view name) = 0;
  virtual ColourSpace colour_space(std::string_view name) = 0;
  virtual GraphicsStateFacts graphics_state(std::string_view name) = 0;
  virtual XObjectFacts xobject(std::string_view name) = 0;
};

struct ContentPage {
  uint32_t number = 1;
  double height = 792;        // y of spans is measured down from it
  std::optional<Box> crop{};  // the part of user space the page shows; none: all of it
  ContentResources* resources = nullptr;
  uint64_t* comparisons = nullptr;  // the document's count of paint comparisons, when kept
  uint64_t earlier_hidden = 0;      // hidden pieces of the pages before, counted as spans are
};

struct ContentReading {
  std::string over_limit;  // the bound of extraction_limits.h exceeded, or ""
  uint64_t hidden = 0;     // pieces of text left out because no reader sees them
  // When `hidden` is not 0: every piece of text the page draws, seen or not.
  std::vector<DrawnText> drawn;
};

// Appends the spans of the text a reader can see on the page, in content order, y measured from
// the top; forms are drawn where the content draws them. Text is hidden when it is not painted
// (render modes 3 and 7, or a fill that lets everything through), is under a point tall or wide,
// lies outside the crop box or the clip, is painted in the colour of everything under it (the
// white page included), or is covered whole by opaque paint drawn after it. Boxes of paint and
// clips are bounding boxes, so a doubt always leaves the text seen. Content that does not
// decode, or exceeds a bound, appends nothing and returns false (as append_content_spans); a
// form that does not decode leaves out only its own text.
bool interpret_page_content(std::string_view content, const ContentPage& page,
                            std::vector<PageSpan>& spans, ContentReading& reading);

}  // namespace tallyvale
