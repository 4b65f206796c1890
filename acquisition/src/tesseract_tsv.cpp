/*
 * Converts Tesseract TSV output for one page image into word spans in points. Each word row's
 * pixel box is multiplied by an OcrScale that maps the image onto a 612 × 792 point page.
 * png_image_size reads the width and height from the PNG header so that ocr_scale can derive that
 * factor. Rows that are not words, have a negative confidence or empty text are skipped, and
 * unparseable positions take defaults.
 */
#include "tallyvale/tesseract_tsv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "tallyvale/span_extraction.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

// Every page image is scaled onto a 612 × 792 point page, whatever its pixel size.
constexpr double kPageWidthPoints = 612;
constexpr double kPageHeightPoints = 792;
constexpr double kFallbackScale = 0.24;  // 72 points per inch / 300 dots per inch
// Floors in points after scaling, so even a tiny or zero-sized box keeps a usable size.
constexpr double kMinimumWidth = 1;
constexpr double kMinimumHeight = 6;
constexpr double kMissingHeight = 10;  // pixels, for a height field that does not parse
constexpr int32_t kWordLevel = 5;
constexpr std::size_t kColumnCount = 12;

// Column positions in Tesseract's TSV rows. The columns in between are not read.
enum Column : std::size_t {
  kLevel = 0,
  kLeft = 6,
  kTop = 7,
  kWidth = 8,
  kHeight = 9,
  kConfidence = 10,
  kText = 11,
};

// A leading "+" is allowed, as Tesseract's readers have always accepted it; "+-" is not.
std::string_view without_plus(std::string_view s) {
  if (!s.empty() && s.front() == '+' && (s.size() < 2 || s[1] != '-')) s.remove_prefix(1);
  return s;
}

std::optional<int32_t> parse_int32(std::string_view field) {
  const std::string_view s = without_plus(text::trim(field));
  int32_t value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole trimmed field must parse. "+-5" keeps its plus sign and so fails.
  if (s.empty() || error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// A finite decimal number; infinities and NaN are not positions or confidences.
std::optional<double> parse_decimal(std::string_view field) {
  const std::string_view s = without_plus(text::trim(field));
  double value = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || error != std::errc{} || end != s.data() + s.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

uint32_t big_endian_u32(std::string_view bytes, std::size_t offset) {
  uint32_t value = 0;
  // Reads four bytes as a big-endian unsigned number, the byte order PNG uses.
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

void read_row(std::string_view line, uint32_t page, OcrScale scale, std::vector<PageSpan>& spans) {
  const std::vector<std::string_view> fields = text::split(line, '\t');
  // Rows with fewer than twelve fields are skipped.
  if (fields.size() < kColumnCount) return;
  if (parse_int32(fields[kLevel]) != kWordLevel) return;
  const std::optional<double> confidence = parse_decimal(fields[kConfidence]);
  // Rows whose confidence is missing or negative are dropped.
  if (!confidence || *confidence < 0) return;
  const std::string_view word = text::trim(fields[kText]);
  if (word.empty()) return;
  // Unparseable positions default to 0, and the height to kMissingHeight pixels. Example: a
  // 2550-pixel-wide image gives sx = 612 / 2550 = 0.24, so left 300 lands at 72 points.
  const double left = parse_decimal(fields[kLeft]).value_or(0);
  const double top = parse_decimal(fields[kTop]).value_or(0);
  const double width = parse_decimal(fields[kWidth]).value_or(0);
  const double height = parse_decimal(fields[kHeight]).value_or(kMissingHeight);
  // A huge number scaled to points can overflow; such a word is on no page.
  std::optional<PageSpan> span =
      rounded_span(page, left * scale.sx, top * scale.sy, std::max(width * scale.sx, kMinimumWidth),
                   std::max(height * scale.sy, kMinimumHeight), word);
  if (span) spans.push_back(std::move(*span));
}

}  // namespace

std::optional<ImageSize> png_image_size(std::string_view leading_bytes) {
  constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  // 24 bytes cover the 8-byte signature and the IHDR chunk's length and type, then width at offset
  // 16 and height at offset 20.
  if (leading_bytes.size() < 24 || leading_bytes.substr(0, 8) != kSignature) return std::nullopt;
  const ImageSize size{big_endian_u32(leading_bytes, 16), big_endian_u32(leading_bytes, 20)};
  if (size.width == 0 || size.height == 0) return std::nullopt;
  return size;
}

OcrScale ocr_scale(ImageSize size) {
  // A zero dimension falls back to 0.24 points per pixel.
  return OcrScale{size.width > 0 ? kPageWidthPoints / size.width : kFallbackScale,
                  size.height > 0 ? kPageHeightPoints / size.height : kFallbackScale};
}

std::vector<PageSpan> spans_from_tesseract_tsv(std::string_view output, uint32_t page,
                                               OcrScale scale) {
  // Invalid UTF-8 is replaced first, so every field is text before it is split.
  const std::string decoded = text::decode_utf8_lossy(output);
  std::vector<PageSpan> spans;
  std::string_view rest = decoded;
  bool first_line = true;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    // CRLF line endings are accepted.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only a first line beginning "level\t" counts as the header.
    const bool header = first_line && line.substr(0, 6) == "level\t";
    first_line = false;
    if (!header) read_row(line, page, scale, spans);
  }
  return spans;
}

}  // namespace tallyvale
