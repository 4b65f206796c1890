/*
 * Table-driven tests for the PDF reader's text helpers: decoding PDF text strings, pushing a
 * trimmed span with an estimated width, appending UTF-16 as UTF-8, and the two measures that judge
 * whether extracted text is readable. Each case runs under SCOPED_TRACE so a failure names it.
 * print_span.h makes mismatched spans print as fields.
 */
#include "tallyvale/pdf_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print_span.h"

namespace tallyvale {
namespace {

TEST(DecodePdfTextString, ReadsUtf16AfterItsMarkAndSingleBytesOtherwise) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // A string that starts with FE FF and has at least four bytes is read as big-endian UTF-16.
  // Shorter strings, and strings without the mark, are read byte by byte, and in these cases each
  // byte becomes the character with the same number. A surrogate that cannot pair becomes U+FFFD,
  // and the unit after an unpaired high surrogate is kept.
  const Case cases[] = {
      {std::string("\xFE\xFF\x00\x41", 4), "A"},
      {std::string("\xFE\xFF\x00\x41\x00", 5), "A"},  // the odd last byte is dropped
      {"\xFE\xFF", "\u00FE\u00FF"},                   // too short for UTF-16
      {std::string("\xFE\xFF\x00", 3), std::string("\u00FE\u00FF\0", 5)},
      {"\xE9", "\u00E9"},
      {"Total $1,234.56", "Total $1,234.56"},
      {"\xA0"
       "12",
       "\u00A0"
       "12"},
      {std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), "\U0001F600"},  // a surrogate pair
      {std::string("\xFE\xFF\xD8\x3D\x00\x41", 6),
       "\uFFFD"
       "A"},                                           // a high surrogate alone
      {std::string("\xFE\xFF\xDE\x00", 4), "\uFFFD"},  // a low surrogate alone
      {"\xFE\xFF\xD8\x3D", "\uFFFD"},                  // a high surrogate at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(decode_pdf_text_string(c.bytes), c.expected);
  }
}

TEST(PushTextSpan, TrimsAndEstimatesTheWidthFromTheCharacters) {
  struct Case {
    std::string text;
    double font_size;
    std::vector<PageSpan> expected;
  };
  // Width is characters × size × 0.52, rounded to hundredths. "Hello" at size 9 gives 5 × 9 × 0.52
  // = 23.4. "Café" counts 4 characters, not its 5 bytes, for 20.8. "x" at 7.123 gives 3.70 and a
  // height of 7.12. Trimming also removes no-break spaces, and nothing is pushed when no text is
  // left.
  const Case cases[] = {
      {"Hello", 9, {{.page = 1, .x = 72, .y = 72, .width = 23.4, .height = 9, .text = "Hello"}}},
      {" Total ", 9, {{.page = 1, .x = 72, .y = 72, .width = 23.4, .height = 9, .text = "Total"}}},
      {"\u00A0Caf\u00E9\u00A0",
       10,
       {{.page = 1, .x = 72, .y = 72, .width = 20.8, .height = 10, .text = "Caf\u00E9"}}},
      {"   ", 9, {}},
      {"", 9, {}},
      {"x", 7.123, {{.page = 1, .x = 72, .y = 72, .width = 3.7, .height = 7.12, .text = "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<PageSpan> spans;
    push_text_span(spans, 1, 72, 72, c.font_size, c.text);
    EXPECT_EQ(spans, c.expected);
  }
}

TEST(PushTextSpan, DropsSpansWhoseRoundedNumbersAreNotFinite) {
  struct Case {
    std::string name;
    double x;
    double y;
    double font_size;
    bool kept;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // Apart from the infinity and the NaN, every input here is a finite double. What leaves the
  // range is the rounded x, y or width, such as nine characters at size 1e306. At 1e300 the values
  // stay in range and the span is kept.
  const Case cases[] = {
      {"x near the largest double", 2e306, 72, 9, false},
      {"y near the largest double", 72, -2e306, 9, false},
      {"a width that overflows", 72, 72, 1e306, false},
      {"an infinite size", 72, 72, inf, false},
      {"not a number", std::nan(""), 72, 9, false},
      {"large but still finite after rounding", 1e300, 72, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PageSpan> spans;
    push_text_span(spans, 1, c.x, c.y, c.font_size, "Total due");
    EXPECT_EQ(spans.size(), c.kept ? 1u : 0u);
  }
}

// Builds spans with the given texts and identical one-point boxes, for tests that look only at the
// text.
std::vector<PageSpan> spans_of(std::vector<std::string> texts) {
  std::vector<PageSpan> spans;
  for (std::string& text : texts)
    spans.push_back(PageSpan{.page = 1, .x = 0, .y = 0, .width = 1, .height = 1, .text = text});
  return spans;
}

// Joins copies of one piece, to build strings of exact lengths for the percentage edges.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i)
    out += piece;
  return out;
}

TEST(AppendUtf16, JoinsSurrogatePairsAndReplacesLoneHalves) {
  struct Case {
    std::u16string units;
    std::string expected;
  };
  // An unpaired high surrogate becomes U+FFFD and the following unit is still decoded. A lone low
  // surrogate also becomes U+FFFD, and empty input appends nothing.
  const Case cases[] = {
      {u"Total", "Total"},
      {u"\u041E\u0441", "\u041E\u0441"},
      {u"\U0001F600", "\U0001F600"},
      {std::u16string{char16_t{0xD83D}, u'A'}, "\uFFFDA"},
      {std::u16string{char16_t{0xDE00}}, "\uFFFD"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Starting from "x" shows that append_utf16 appends rather than replaces.
    std::string out = "x";
    append_utf16(out, c.units);
    EXPECT_EQ(out, "x" + c.expected);
  }
}

TEST(ReadabilityPercent, CountsPrintableAsciiAmongTheFirstEightySpans) {
  struct Case {
    std::vector<PageSpan> spans;
    std::optional<uint32_t> expected;
  };
  std::vector<std::string> eighty_then_symbols(80, "ok");
  eighty_then_symbols.push_back("\x01\x02\x03");
  // The percentage is printable ASCII characters, spaces and punctuation included, out of all
  // characters, rounded down. For example, "a\x01\x02" is 1 of 3, which gives 33. Only the first
  // eighty spans count, so the symbols in span 81 leave the result at 100. No spans, or spans with
  // no characters, give nothing.
  const Case cases[] = {
      {spans_of({"Opening Balance", "1,234.56"}), 100},
      {spans_of({"\u00E9t\u00E9"}), 33},  // characters, not bytes: 1 of 3
      {spans_of({"abcdef", "\x01\x02"}), 75},
      {spans_of({"a\x01\x02"}), 33},  // rounded down
      {spans_of(eighty_then_symbols), 100},
      {{}, std::nullopt},
      // The edges of the second attempt: 85 keeps the text, 84 reads it again.
      {spans_of({repeat("a", 85) + repeat("\x01", 15)}), 85},
      {spans_of({repeat("a", 84) + repeat("\x01", 16)}), 84},
      {spans_of({repeat("a", 17), "\u00E9\u00E9\u00E9"}), 85},  // 17 of 20, not 17 of 23 bytes
      {spans_of({repeat("a", 16), "\u00E9\u00E9\u00E9\u00E9"}), 80},
      {spans_of({"", ""}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spans.empty() ? "" : c.spans.front().text);
    EXPECT_EQ(readability_percent(c.spans), c.expected);
  }
}

TEST(LooksLikeGarbage, CountsControlsReplacementsAndPrivateUseInAnyScript) {
  std::vector<std::string> eighty_then_garbage(80, "ok");
  eighty_then_garbage.push_back(repeat("\x01", 500));
  struct Case {
    std::string name;
    std::vector<PageSpan> spans;
    bool expected;
  };
  // Controls, replacement characters and private-use characters count against the text in every
  // plane. Tab, newline, carriage return and letters of any script do not. In these cases exactly
  // half is not enough, while 3 of 5 is. Spans after the first eighty, and an empty list, give
  // false.
  const Case cases[] = {
      // Two-byte glyph codes read byte by byte: a NUL before every code, and codes below 0x20.
      {"glyph codes with a space", spans_of({std::string("\0)\0L\0U\0V\0W\0\x03\0&", 14)}), true},
      {"glyph codes of letters only: exactly half", spans_of({std::string("\0)\0L\0U\0V\0W", 10)}),
       false},
      {"C1 controls from single bytes", spans_of({"\u0080\u0081\u0082ab"}), true},
      {"replacement characters", spans_of({"\uFFFD\uFFFD\uFFFDab"}), true},
      {"one replacement character", spans_of({"\uFFFDab"}), false},
      {"private use, basic plane", spans_of({"\uE000\uF8FF", "a"}), true},
      {"private use, plane 15", spans_of({"\U000F0000\U000FFFFD", "a"}), true},
      {"private use, plane 16", spans_of({"\U00100000\U0010FFFD", "a"}), true},
      {"next to private use", spans_of({"\uD7FF\uF900", "a"}), false},
      {"white-space controls", spans_of({"a\tb\nc\rd"}), false},
      {"Cyrillic", spans_of({"\u041E\u0441\u0442\u0430\u0442\u043E\u043A", "1 234,56"}), false},
      {"Greek", spans_of({"\u03A5\u03C0\u03CC\u03BB\u03BF\u03B9\u03C0\u03BF"}), false},
      {"accented Latin", spans_of({"Relev\u00E9 de compte", "\u00C9tat"}), false},
      {"garbage after the first eighty spans", spans_of(eighty_then_garbage), false},
      {"no spans", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(looks_like_garbage(c.spans), c.expected);
  }
}

}  // namespace
}  // namespace tallyvale
