// Tesseract's TSV word table read into spans, and the size of the page image it came from,
// scaled onto a 612 x 792 point page whatever the page's real size.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

struct ImageSize {
  uint32_t width = 0;
  uint32_t height = 0;

  bool operator==(const ImageSize&) const = default;
};

// A Letter page at 300 dots per inch: used when an image's size cannot be read.
inline constexpr ImageSize kAssumedImageSize{2550, 3300};

struct OcrScale {
  double sx = 0;  // points per pixel
  double sy = 0;
};

// Width and height from the IHDR chunk of a PNG's first 24 bytes; nothing when the bytes are
// not a PNG or either side is 0.
std::optional<ImageSize> png_image_size(std::string_view leading_bytes);

// 612 / width and 792 / height; 0.24 (72 / 300) for a side that is not positive.
OcrScale ocr_scale(ImageSize size);

// The word rows (level 5, confidence 0 or more, non-empty text) of Tesseract's TSV output as
// spans of `page`, in row order. Other rows and malformed lines are skipped; invalid UTF-8
// becomes U+FFFD.
std::vector<PageSpan> spans_from_tesseract_tsv(std::string_view output, uint32_t page,
                                               OcrScale scale);

}  // namespace tallyvale
