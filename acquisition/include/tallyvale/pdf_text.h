// Text of PDF string objects and the spans made from them. No font encodings are consulted:
// statements print their numbers and words in plain single-byte or UTF-16 strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

// UTF-8 text of a string's bytes (escapes and hex digits already resolved): UTF-16BE after a
// FE FF mark when at least two more bytes follow (an odd last byte is dropped, unpaired
// surrogates become U+FFFD); otherwise every byte is the character of the same number.
std::string decode_pdf_text_string(std::string_view bytes);

// The same text appended to `out`, for callers that build one text from several strings.
void append_pdf_text_string(std::string& out, std::string_view bytes);

// UTF-16 code units appended to `out` as UTF-8; unpaired surrogates become U+FFFD.
void append_utf16(std::string& out, std::u16string_view units);

// Appends the span of a text shown at (x, y_from_top): trimmed of Unicode white space, nothing
// when nothing remains or the position is not finite. Width is estimated as characters x font
// size x 0.52.
void push_text_span(std::vector<PageSpan>& spans, uint32_t page, double x, double y_from_top,
                    double font_size, std::string_view text);

// Whole percent (rounded down) of the characters of the first 80 spans that are printable
// ASCII, tab, line feed, carriage return or space; nothing when those spans hold no character.
std::optional<uint32_t> readability_percent(const std::vector<PageSpan>& spans);

// True when more than half of the characters of the first 80 spans are control characters
// (tab, line feed and carriage return aside), U+FFFD or private-use code points: what glyph
// numbers read as text look like, in any script. Letters of any alphabet are not garbage.
bool looks_like_garbage(const std::vector<PageSpan>& spans);

}  // namespace tallyvale
