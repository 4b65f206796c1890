#include "tallyvale/pdf_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print_span.h"

namespace tallyvale {
namespace {

TEST(DecodePdfTextString, ReadsUtf16AfterItsMarkAndSingleBytesOtherwise) {
  struct Case {
    std::string bytes;
    std::string expected;
  };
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

TEST(ReadabilityPercent, CountsPrintableAsciiAmongTheFirstEightySpans) {
  const auto spans_of = [](std::vector<std::string> texts) {
    std::vector<PageSpan> spans;
    for (std::string& text : texts)
      spans.push_back(PageSpan{.page = 1, .x = 0, .y = 0, .width = 1, .height = 1, .text = text});
    return spans;
  };
  struct Case {
    std::vector<PageSpan> spans;
    std::optional<uint32_t> expected;
  };
  std::vector<std::string> eighty_then_symbols(80, "ok");
  eighty_then_symbols.push_back("\x01\x02\x03");
  const Case cases[] = {
      {spans_of({"Opening Balance", "1,234.56"}), 100},
      {spans_of({"\u00E9t\u00E9"}), 33},  // characters, not bytes: 1 of 3
      {spans_of({"abcdef", "\x01\x02"}), 75},
      {spans_of({"a\x01\x02"}), 33},  // rounded down
      {spans_of(eighty_then_symbols), 100},
      {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spans.empty() ? "" : c.spans.front().text);
    EXPECT_EQ(readability_percent(c.spans), c.expected);
  }
}

}  // namespace
}  // namespace tallyvale
