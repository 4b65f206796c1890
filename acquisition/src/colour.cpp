/*
 * Colours are reduced to clamped device components, converted to RGB and compared channel by
 * channel. This lets the interpreter tell text painted in the colour beneath it. A space or
 * component count it cannot handle yields an unknown colour, and an unknown colour is never the
 * same as another.
 */
#include "colour.h"

#include <algorithm>
#include <cmath>

namespace tallyvale {

namespace {

// Two colours closer than this in every channel look the same on any screen or paper.
constexpr double kIndistinguishable = 0.02;

// A result of 0 marks kUnknown, which colour_of treats as no colour at all.
std::size_t components_of(ColourSpace space) {
  switch (space) {
    case ColourSpace::kGray:
      return 1;
    case ColourSpace::kRgb:
      return 3;
    case ColourSpace::kCmyk:
      return 4;
    case ColourSpace::kUnknown:
      return 0;
  }
  return 0;
}

double unit(double value) {
  return std::clamp(value, 0.0, 1.0);
}

}  // namespace

Colour initial_colour(ColourSpace space) {
  Colour colour{.space = space, .components = {}};
  // CMYK starts as (0,0,0,1), which rgb_of turns into black (0,0,0). Gray and RGB start at all
  // zeros, which is black too.
  if (space == ColourSpace::kCmyk) colour.components[3] = 1;  // black ink
  return colour;
}

Colour colour_of(ColourSpace space, const double* components, std::size_t count) {
  const std::size_t wanted = components_of(space);
  // A count that does not match the space, such as three operands for CMYK, gives an unknown
  // colour rather than a guess.
  if (wanted == 0 || count != wanted) return Colour{.space = ColourSpace::kUnknown};
  Colour colour{.space = space, .components = {}};
  for (std::size_t i = 0; i < count; ++i) {
    // A NaN or infinite component makes the whole colour unknown. Finite values are clamped to
    // 0..1, so 1.5 counts as 1.
    if (!std::isfinite(components[i])) return Colour{.space = ColourSpace::kUnknown};
    colour.components[i] = unit(components[i]);
  }
  return colour;
}

std::optional<std::array<double, 3>> rgb_of(const Colour& colour) {
  const std::array<double, 4>& c = colour.components;
  switch (colour.space) {
    case ColourSpace::kGray:
      return std::array<double, 3>{c[0], c[0], c[0]};
    case ColourSpace::kRgb:
      return std::array<double, 3>{c[0], c[1], c[2]};
    case ColourSpace::kCmyk:
      // Each ink is scaled by the black ink. Black 0.5 with no other ink gives (0.5,0.5,0.5), and
      // cyan 1 gives red 0.
      return std::array<double, 3>{(1 - c[0]) * (1 - c[3]), (1 - c[1]) * (1 - c[3]),
                                   (1 - c[2]) * (1 - c[3])};
    case ColourSpace::kUnknown:
      return std::nullopt;
  }
  return std::nullopt;
}

bool same_colour(const Colour& a, const Colour& b) {
  const auto first = rgb_of(a);
  const auto second = rgb_of(b);
  if (!first || !second) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (std::fabs((*first)[i] - (*second)[i]) >= kIndistinguishable) return false;
  return true;
}

}  // namespace tallyvale
