/*
 * Keeps a page's paint and text boxes in horizontal bands 32 units tall, so each question compares
 * a box only with boxes sharing a band, and every comparison counts toward the document-wide
 * limit. Solid paint marks earlier text it contains as covered when it is added.
 */
#include "page_paint.h"

#include <algorithm>
#include <cmath>

namespace tallyvale {

std::array<std::size_t, 2> PagePaint::bands_of(const Box& box) {
  const auto band = [](double y) {
    // Band 0 starts at y = -2048: y = 100 gives floor(3.125) + 64 = band 67, lower y lands in band
    // 0, and y of 6144 or more lands in band 255.
    const double index = std::floor(y / kBandHeight) - kFirstBand;
    if (!(index > 0)) return std::size_t{0};  // also what is not a number
    return index >= kBands - 1 ? kBands - 1 : static_cast<std::size_t>(index);
  };
  return {band(box.y0), band(box.y1)};
}

void PagePaint::add(const Paint& paint) {
  if (!is_finite(paint.box) || area(paint.box) <= 0) return;
  const auto index = static_cast<uint32_t>(paints_.size());
  paints_.push_back(paint);
  const auto [first, last] = bands_of(paint.box);
  for (std::size_t band = first; band <= last; ++band) {
    paint_bands_[band].push_back(index);
    if (!paint.solid) continue;
    for (const uint32_t text : text_bands_[band]) {
      if (++comparisons_ > limit_) return;
      if (!covered_[text] && contains(paint.box, texts_[text])) covered_[text] = true;
    }
  }
}

bool PagePaint::blends_in(const Box& box, const Colour& colour) {
  if (rgb_of(colour) == std::nullopt) return false;
  const auto [first, last] = bands_of(box);
  candidates_.clear();
  for (std::size_t band = first; band <= last; ++band)
    candidates_.insert(candidates_.end(), paint_bands_[band].begin(), paint_bands_[band].end());
  // Over several bands one paint can appear in each, so sorting restores drawing order and drops
  // the repeats.
  if (first != last) {
    std::sort(candidates_.begin(), candidates_.end());
    candidates_.erase(std::unique(candidates_.begin(), candidates_.end()), candidates_.end());
  }
  // From the top down: the first paint of another colour shows, and solid paint of the same
  // colour under the whole box hides everything below it.
  for (auto it = candidates_.rbegin(); it != candidates_.rend(); ++it) {
    // Past the limit the text counts as visible.
    if (++comparisons_ > limit_) return false;
    const Paint& paint = paints_[*it];
    if (!meets(paint.box, box)) continue;
    if (!same_colour(paint.colour, colour)) return false;
    if (paint.solid && contains(paint.box, box)) return true;
  }
  // With no paint deciding, only the white page lies under the box.
  return same_colour(kWhite, colour);
}

std::size_t PagePaint::add_text(const Box& box) {
  const std::size_t index = texts_.size();
  texts_.push_back(box);
  covered_.push_back(false);
  const auto [first, last] = bands_of(box);
  for (std::size_t band = first; band <= last; ++band)
    text_bands_[band].push_back(static_cast<uint32_t>(index));
  return index;
}

}  // namespace tallyvale
