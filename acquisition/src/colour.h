// Colours of the device colour spaces, as far as the content interpreter needs them: to tell
// whether text is painted in the colour of what lies under it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace tallyvale {

// Spaces whose colours are compared. Any other (patterns, separations, Lab, indexed) is kUnknown,
// and a colour in it never equals another, so text in it always counts as seen.
enum class ColourSpace { kGray, kRgb, kCmyk, kUnknown };

struct Colour {
  ColourSpace space = ColourSpace::kGray;
  std::array<double, 4> components{};  // as many as the space has; gray 0 is black
};

// The colour a space starts with when it is selected: black, or unknown.
Colour initial_colour(ColourSpace space);

// The colour of `count` components in `space`; unknown when the count does not fit the space.
Colour colour_of(ColourSpace space, const double* components, std::size_t count);

inline constexpr Colour kWhite{.space = ColourSpace::kGray, .components = {1, 0, 0, 0}};

// Red, green and blue from 0 to 1; nothing for an unknown colour.
std::optional<std::array<double, 3>> rgb_of(const Colour& colour);

// True when both colours are known and no reader can tell them apart.
bool same_colour(const Colour& a, const Colour& b);

}  // namespace tallyvale
