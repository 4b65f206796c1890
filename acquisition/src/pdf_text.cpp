/*
 * Converts PDF text strings and UTF-16 to UTF-8, turns trimmed text into page spans with a width
 * estimated from its character count, and judges a document's text layer from at most its first 80
 * spans: by the share of printable ASCII, and by whether more than half of the code points are
 * control, replacement or private-use characters.
 */
#include "tallyvale/pdf_text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "tallyvale/span_extraction.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

constexpr std::size_t kReadabilitySpans = 80;
// A span of 10 characters at size 12 is estimated at 10 × 12 × 0.52 = 62.4 units wide.
constexpr double kWidthPerCharacter = 0.52;  // of the font size: an average glyph's advance
constexpr char32_t kReplacement = 0xFFFD;

// Encodes by range: U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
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

// Code units from `unit_at(0)` to `unit_at(count - 1)`, pairs of surrogates joined.
template <class UnitAt>
void append_utf16_units(std::string& out, std::size_t count, UnitAt unit_at) {
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = unit_at(i);
    // A high surrogate is joined only when a low one follows: D83D DE00 becomes U+1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      const char16_t low = unit_at(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (char32_t{low} - 0xDC00));
        ++i;
        continue;
      }
    }
    // Lone surrogates, high or low, become U+FFFD.
    append_utf8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : char32_t{unit});
  }
}

void append_utf16be(std::string& out, std::string_view bytes) {
  // An odd last byte is dropped.
  append_utf16_units(out, bytes.size() / 2, [&](std::size_t i) {
    return static_cast<char16_t>((static_cast<unsigned char>(bytes[2 * i]) << 8) |
                                 static_cast<unsigned char>(bytes[2 * i + 1]));
  });
}

bool is_continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts the bytes that start a sequence, so each encoded code point counts once.
std::size_t count_characters(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return !is_continuation_byte(c); }));
}

// The code point that starts at `pos` and its byte length; a byte that starts no valid
// sequence is one U+FFFD.
std::pair<char32_t, std::size_t> code_point_at(std::string_view utf8, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(utf8[pos]);
  if (lead < 0x80) return {lead, 1};
  // Stray continuation bytes and lead bytes from F8 up start no sequence.
  const std::size_t length = lead >= 0xF8   ? 0
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
  // A sequence cut off by the end of the text is one replacement and advances one byte.
  if (length == 0 || pos + length > utf8.size()) return {kReplacement, 1};
  // The lead keeps its bits under 0x1F for two bytes, 0x0F for three and 0x07 for four.
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (!is_continuation_byte(utf8[pos + k])) return {kReplacement, 1};
    c = (c << 6) | (static_cast<unsigned char>(utf8[pos + k]) & 0x3F);
  }
  return {c, length};
}

// Control characters other than white space, the replacement character and private-use code
// points: what a font's glyph numbers become when they are read as character codes.
bool is_garbage_character(char32_t c) {
  if (c == '\t' || c == '\n' || c == '\r') return false;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == kReplacement ||
         (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) ||
         (c >= 0x100000 && c <= 0x10FFFD);
}

}  // namespace

std::string decode_pdf_text_string(std::string_view bytes) {
  std::string out;
  append_pdf_text_string(out, bytes);
  return out;
}

void append_pdf_text_string(std::string& out, std::string_view bytes) {
  // Only an FE FF mark followed by at least one whole unit is read as UTF-16BE; a shorter string
  // goes through the byte path.
  if (bytes.size() >= 4 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    append_utf16be(out, bytes.substr(2));
    return;
  }
  // Every other byte becomes the code point of the same number.
  for (char byte : bytes)
    append_utf8(out, static_cast<unsigned char>(byte));
}

void append_utf16(std::string& out, std::u16string_view units) {
  append_utf16_units(out, units.size(), [&](std::size_t i) { return units[i]; });
}

void push_text_span(std::vector<PageSpan>& spans, uint32_t page, double x, double y_from_top,
                    double font_size, std::string_view text) {
  // Only trimmed text is measured and kept, so text of white space alone makes no span.
  const std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return;
  const auto characters = static_cast<double>(count_characters(trimmed));
  // Hostile content can move the position beyond any double; such text is nowhere on the page.
  std::optional<PageSpan> span = rounded_span(
      page, x, y_from_top, characters * font_size * kWidthPerCharacter, font_size, trimmed);
  if (span) spans.push_back(std::move(*span));
}

std::optional<uint32_t> readability_percent(const std::vector<PageSpan>& spans) {
  uint64_t readable = 0;
  uint64_t total = 0;
  // Only the first 80 spans are sampled, so a long document costs no more than a short one.
  const std::size_t sampled = std::min(spans.size(), kReadabilitySpans);
  for (std::size_t i = 0; i < sampled; ++i) {
    for (char c : spans[i].text) {
      if (is_continuation_byte(c)) continue;
      ++total;
      // Any non-ASCII character fails this test, so 90 readable characters out of 120 give 75.
      if ((c >= 0x21 && c <= 0x7E) || c == '\t' || c == '\n' || c == '\r' || c == ' ') ++readable;
    }
  }
  if (total == 0) return std::nullopt;
  // Integer division rounds down: 2 of 3 gives 66.
  return static_cast<uint32_t>(readable * 100 / total);
}

bool looks_like_garbage(const std::vector<PageSpan>& spans) {
  uint64_t garbage = 0;
  uint64_t total = 0;
  const std::size_t sampled = std::min(spans.size(), kReadabilitySpans);
  for (std::size_t i = 0; i < sampled; ++i) {
    const std::string_view text = spans[i].text;
    for (std::size_t pos = 0; pos < text.size();) {
      const auto [c, length] = code_point_at(text, pos);
      pos += length;
      ++total;
      if (is_garbage_character(c)) ++garbage;
    }
  }
  // Garbage must be more than half, and text with no code points is never garbage.
  return garbage * 2 > total;
}

}  // namespace tallyvale
