// Tesseract's TSV reader and the PNG size reader on any bytes: spans with finite positions and
// text, which write as JSON like every other span.
#include <cmath>
#include <optional>

#include "fuzz_check.h"
#include "tallyvale/span_extraction.h"
#include "tallyvale/tesseract_tsv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallyvale;
  const std::string_view bytes = fuzz::as_text(data, size);
  // The page image's leading bytes decide the scale, as they do for a real page.
  const std::optional<ImageSize> image = png_image_size(bytes.substr(0, 24));
  if (image) fuzz::require(image->width > 0 && image->height > 0, "a PNG side of 0 was read");

  SpanExtraction extraction{.page_count = 1, .engine = std::string(kOcrEngine), .used_ocr = true};
  extraction.spans =
      spans_from_tesseract_tsv(bytes, 1, ocr_scale(image.value_or(kAssumedImageSize)));
  for (const PageSpan& span : extraction.spans) {
    fuzz::require(std::isfinite(span.x) && std::isfinite(span.y) && std::isfinite(span.width) &&
                      std::isfinite(span.height),
                  "an OCR span has a position that is not a finite number");
    fuzz::require(!span.text.empty(), "an OCR span has no text");
  }
  write_json(extraction);
  return 0;
}
