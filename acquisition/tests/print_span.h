// Readable failure output for spans: GoogleTest would otherwise print their bytes.
#pragma once

#include <ostream>

#include "tallyvale/records.h"

namespace tallyvale {

inline void PrintTo(const PageSpan& span, std::ostream* out) {
  *out << "{page " << span.page << ", x " << span.x << ", y " << span.y << ", width " << span.width
       << ", height " << span.height << ", \"" << span.text << "\"}";
}

}  // namespace tallyvale
