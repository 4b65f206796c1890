/*
 * Tests the JSON text made from a `SpanExtraction`, and `round_hundredths`. Most checks compare
 * two paths to the same text: `write_json(extraction, style)` writing directly, and
 * `write_json(to_json(extraction), style)` writing a built JSON tree. They must agree byte for
 * byte in both compact and pretty style, and also when the direct writer fills a stream. Other
 * checks pin the fixed key order, write `hiddenSpanCount` only when it is nonzero, never write
 * drawn text, and never print rounding as a negative zero.
 */
#include "tallyvale/span_extraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <sstream>
#include <string>

namespace tallyvale {
namespace {

TEST(SpanExtractionJson, WritesTheKeysInTheirFixedOrder) {
  // Page is an integer and prints bare, while every coordinate prints with a fraction, so 72
  // becomes "72.0" and 9 becomes "9.0".
  const SpanExtraction extraction{
      .spans = {PageSpan{.page = 2, .x = 72, .y = 72, .width = 23.4, .height = 9, .text = "Hello"}},
      .page_count = 3,
      .engine = "pdf_vector",
      .used_ocr = false,
      .vector_span_count = 1};
  // The whole compact line is compared, so any change in key order, key spelling or spacing fails
  // here.
  EXPECT_EQ(write_json(to_json(extraction)),
            R"({"spans":[{"page":2,"x":72.0,"y":72.0,"width":23.4,"height":9.0,"text":"Hello"}],)"
            R"("pageCount":3,"engine":"pdf_vector","usedOcr":false,"vectorSpanCount":1})");
}

TEST(SpanExtractionJson, CountsHiddenTextOnlyWhenThereIsSome) {
  struct Case {
    uint64_t hidden;
    std::string tail;
  };
  // A count of 0 ends the text at `vectorSpanCount`. A count of 3 adds `hiddenSpanCount` as the
  // last key.
  const Case cases[] = {
      {0, R"("vectorSpanCount":1})"},
      {3, R"("vectorSpanCount":1,"hiddenSpanCount":3})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hidden);
    SpanExtraction extraction{.spans = {PageSpan{.page = 1, .x = 1, .y = 2, .text = "a"}},
                              .page_count = 1,
                              .engine = "pdf_vector",
                              .used_ocr = false,
                              .vector_span_count = 1,
                              .hidden_span_count = c.hidden};
    // Where the hidden pieces were is never written.
    extraction.drawn_text.push_back(DrawnText{.page = 1, .text = "secret", .hidden = true});
    // Both writers must agree in each style, and neither may let the drawn text's "secret" into
    // the output.
    for (const JsonStyle style : {JsonStyle::kCompact, JsonStyle::kPretty}) {
      const std::string text = write_json(extraction, style);
      EXPECT_EQ(text, write_json(to_json(extraction), style));
      EXPECT_EQ(text.find("secret"), std::string::npos);
    }
    const std::string compact = write_json(extraction);
    // Only the last `tail.size()` characters are compared, so the check is about which key closes
    // the object.
    EXPECT_EQ(compact.substr(compact.size() - c.tail.size()), c.tail);
  }
}

TEST(SpanExtractionJson, WritesTheSameTextAsTheJsonTree) {
  // 4294967295 is 2^32 − 1, the largest value a 32-bit unsigned count holds; it must print whole
  // and not in exponent form.
  SpanExtraction extraction{.spans = {},
                            .page_count = 4294967295u,
                            .engine = "tesseract_tsv",
                            .used_ocr = true,
                            .vector_span_count = 0};
  // The texts cover escaped characters, control bytes, multibyte UTF-8, invalid UTF-8 and the
  // empty string. The length 10 is given so that the embedded NUL and the bytes after it stay in
  // the string.
  const std::string texts[] = {
      "plain",
      "quote \" and \\ backslash",
      "tab\tline\nfeed\rreturn\b\f",
      std::string("nul\0and\x01\x1f\x7f", 10),
      "caf\u00e9 \u20ac \U0001F600",
      "broken \xC3 UTF-8 \xFF\xFE",
      "",
  };
  // The list includes NaN, tiny and huge values, and 612/7, whose digits never end.
  const double numbers[] = {0,    0.1,  0.01,         72, 384.13,       -12.5,
                            1e-7, 1e20, 123456789.12, -1, std::nan(""), 612.0 / 7};
  // Text i takes numbers i to i+3. With 7 texts the highest index is 6+3 = 9, inside the 12
  // numbers.
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    extraction.spans.push_back(PageSpan{.page = static_cast<uint32_t>(i + 1),
                                        .x = numbers[i],
                                        .y = numbers[i + 1],
                                        .width = numbers[i + 2],
                                        .height = numbers[i + 3],
                                        .text = texts[i]});
  }
  for (const double n : numbers) {
    extraction.spans.push_back(
        PageSpan{.page = 2, .x = n, .y = -n, .width = n * 10, .height = n / 10, .text = "n"});
  }
  // From −30.00 up to just under 2000.00 in steps of 0.03, about 67,667 rounded values. Every
  // printed hundredth must come out the same from both writers.
  for (int hundredths = -3000; hundredths < 200000; hundredths += 3) {
    const double value = round_hundredths(hundredths / 100.0);
    extraction.spans.push_back(
        PageSpan{.page = 1, .x = value, .y = -value, .width = value * 3, .height = 9, .text = "a"});
  }
  for (const JsonStyle style : {JsonStyle::kCompact, JsonStyle::kPretty}) {
    const std::string expected = write_json(to_json(extraction), style);
    EXPECT_EQ(write_json(extraction, style), expected);
    // The stream overload must produce the same bytes as the string-returning one.
    std::ostringstream streamed;
    write_json(extraction, style, streamed);
    EXPECT_EQ(streamed.str(), expected);
  }
  // A default-constructed extraction with no spans must also agree, since empty arrays print
  // differently in pretty style.
  const SpanExtraction empty;
  EXPECT_EQ(write_json(empty, JsonStyle::kPretty), write_json(to_json(empty), JsonStyle::kPretty));
}

TEST(RoundHundredths, RoundsHalvesAwayFromZero) {
  struct Case {
    double input;
    double expected;
  };
  // Halves go away from zero: 384.125 → 384.13 and −384.125 → −384.13. 453.12800000000004 → 453.13
  // absorbs float noise, and 612/7 = 87.428… → 87.43.
  const Case cases[] = {
      {384.125, 384.13},   {453.12800000000004, 453.13},
      {-384.125, -384.13}, {0.004, 0.0},
      {-0.004, 0.0},       {72, 72},
      {612.0 / 7, 87.43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_DOUBLE_EQ(round_hundredths(c.input), c.expected);
  }
  EXPECT_FALSE(std::signbit(round_hundredths(-0.004)));  // never printed as -0.0
}

}  // namespace
}  // namespace tallyvale
