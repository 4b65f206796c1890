#include "tallyvale/pdf_text.h"

#include <algorithm>
#include <cmath>

#include "tallyvale/span_extraction.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

constexpr std::size_t kReadabilitySpans = 80;
constexpr double kWidthPerCharacter = 0.52;  // of the font size: an average glyph's advance
constexpr char32_t kReplacement = 0xFFFD;

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void append_utf16be(std::string& out, std::string_view units) {
  const std::size_t count = units.size() / 2;  // an odd last byte is dropped
  auto unit_at = [&](std::size_t i) {
    return static_cast<char16_t>((static_cast<unsigned char>(units[2 * i]) << 8) |
                                 static_cast<unsigned char>(units[2 * i + 1]));
  };
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = unit_at(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      const char16_t low = unit_at(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{low} - 0xDC00));
        ++i;
        continue;
      }
    }
    append_utf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : char32_t{unit});
  }
}

bool is_continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t count_characters(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return !is_continuation_byte(c); }));
}

}  // namespace

std::string decode_pdf_text_string(std::string_view bytes) {
  std::string out;
  append_pdf_text_string(out, bytes);
  return out;
}

void append_pdf_text_string(std::string& out, std::string_view bytes) {
  if (bytes.size() >= 4 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    append_utf16be(out, bytes.substr(2));
    return;
  }
  for (char byte : bytes)
    append_utf8(out, static_cast<unsigned char>(byte));
}

void push_text_span(std::vector<PageSpan>& spans, uint32_t page, double x, double y_from_top,
                    double font_size, std::string_view text) {
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return;
  // Hostile content can move the position beyond any double; such text is nowhere on the page.
  if (!std::isfinite(x) || !std::isfinite(y_from_top) || !std::isfinite(font_size)) return;
  const auto characters = static_cast<double>(count_characters(trimmed));
  spans.push_back(PageSpan{.page = page,
                           .x = round_hundredths(x),
                           .y = round_hundredths(y_from_top),
                           .width = round_hundredths(characters * font_size * kWidthPerCharacter),
                           .height = round_hundredths(font_size),
                           .text = std::string(trimmed)});
}

std::optional<uint32_t> readability_percent(const std::vector<PageSpan>& spans) {
  uint64_t readable = 0;
  uint64_t total = 0;
  const std::size_t sampled = std::min(spans.size(), kReadabilitySpans);
  for (std::size_t i = 0; i < sampled; ++i) {
    for (char c : spans[i].text) {
      if (is_continuation_byte(c)) continue;
      ++total;
      if ((c >= 0x21 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r' || c == ' ') ++readable;
    }
  }
  if (total == 0) return std::nullopt;
  return static_cast<uint32_t>(readable * 100 / total);
}

}  // namespace tallyvale
