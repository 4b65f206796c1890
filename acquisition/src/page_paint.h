// What has been painted on one page so far, kept as boxes and colours: enough to tell text
// painted in the colour of what lies under it, and text that something opaque painted later
// covers whole. Boxes are in the page's user space.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour.h"
#include "geometry.h"

namespace tallyvale {

struct Paint {
  Box box;             // around everything the paint may have touched, clipping applied
  Colour colour;       // unknown for images, shadings and paint that blends with what is under it
  bool solid = false;  // the whole box is painted opaquely, in `colour` when that is known
};

class PagePaint {
 public:
  // `comparisons` counts, for the whole document, the boxes compared with one another; the
  // page stops comparing once it passes `limit`.
  PagePaint(uint64_t& comparisons, uint64_t limit) : comparisons_(comparisons), limit_(limit) {}

  // Paint in drawing order. Solid paint covers the text already drawn inside its box.
  void add(const Paint& paint);

  // True when everything painted so far under the whole of `box`, over the white page, has
  // exactly `colour`, so that text of that colour there cannot be seen.
  bool blends_in(const Box& box, const Colour& colour);

  // Remembers text drawn in `box`; its number is the count of texts before it.
  std::size_t add_text(const Box& box);

  // True when solid paint drawn after the text covers its whole box.
  bool covered(std::size_t text) const { return covered_[text]; }

  bool over_limit() const { return comparisons_ > limit_; }

 private:
  static constexpr double kBandHeight = 32;
  static constexpr int kFirstBand = -64;
  static constexpr std::size_t kBands = 256;

  // The bands a box reaches; boxes beyond the page share the outermost bands.
  static std::array<std::size_t, 2> bands_of(const Box& box);

  uint64_t& comparisons_;
  const uint64_t limit_;
  std::vector<Paint> paints_;
  std::vector<Box> texts_;
  std::vector<bool> covered_;
  std::array<std::vector<uint32_t>, kBands> paint_bands_;
  std::array<std::vector<uint32_t>, kBands> text_bands_;
  std::vector<uint32_t> candidates_;  // reused from one question to the next
};

}  // namespace tallyvale
