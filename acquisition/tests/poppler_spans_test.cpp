/*
 * Tests Poppler's word extraction on PDFs drawn in a test font with fixed metrics, so every
 * expected box can be worked out by hand. Each page is built with TestPdf and the font added as
 * /F2. extract_poppler_spans returns a SpanExtraction, or nothing when the file cannot be opened
 * or exceeds the page bound. The tests cover coordinates, page numbering, kMaxPdfPages and input
 * that will not open.
 */
#include "poppler_spans.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "glyph_code_font.h"
#include "print_span.h"
#include "tallyvale/extraction_limits.h"
#include "test_pdf.h"

namespace tallyvale {
namespace {

using testing::GlyphCodeFont;
using testing::TestPdf;

// The test font is 10 points tall at size 10, its top 8 points above the baseline, and every
// glyph 6 points wide: a word's box is easy to work out by hand.
constexpr std::u16string_view kAlphabet =
    u"Opening Balance 1,234.56\u041E\u0441\u0442\u0430\u043E\u043A";

// Adds a page with the given content and media box, and puts the test font on it under /F2, the
// name that every content here selects.
QPDFObjectHandle add_glyph_page(TestPdf& pdf, const std::string& content,
                                std::string_view media_box = testing::kLetterBox) {
  const GlyphCodeFont font(kAlphabet);
  QPDFObjectHandle page = pdf.add_page(pdf.raw_stream(content), media_box);
  GlyphCodeFont::add_to_page(page, "/F2", font.make(pdf.qpdf(), true));
  return page;
}

// Builds a Tj operation that shows the text as the font's hex glyph codes.
std::string show(std::u16string_view text) {
  return GlyphCodeFont(kAlphabet).hex(text) + " Tj";
}

TEST(PopplerSpans, GivesEveryWordItsBoxFromTheTopLeftOfThePage) {
  struct Case {
    std::string name;
    std::string content;
    std::string media_box;
    std::vector<PageSpan> expected;
  };
  // On a Letter page 792 points tall, y = 792 − (baseline + 8): 792 − 728 = 64. Each word's width
  // is 6 per glyph, so "Opening" is 42 wide. "Balance" starts at 72 + 8 × 6 = 120, which allows
  // for the space. Scaling by 2 doubles the width and height and gives y = 792 − 716 = 76. At
  // 72.126, x rounds to 72.13, and y = 63.996 rounds to 64. A word at 2e306 is dropped and the
  // rest are kept.
  const Case cases[] = {
      {"words of a line, y at the top of the box",
       "BT /F2 10 Tf 72 720 Td " + show(u"Opening Balance 1,234.56") + " ET",
       std::string(testing::kLetterBox),
       {{.page = 1, .x = 72, .y = 64, .width = 42, .height = 10, .text = "Opening"},
        {.page = 1, .x = 120, .y = 64, .width = 42, .height = 10, .text = "Balance"},
        {.page = 1, .x = 168, .y = 64, .width = 48, .height = 10, .text = "1,234.56"}}},
      {"an A4 page",
       "BT /F2 10 Tf 72 770 Td " + show(u"Balance") + " ET",
       "[0 0 595 842]",
       {{.page = 1, .x = 72, .y = 64, .width = 42, .height = 10, .text = "Balance"}}},
      {"a text matrix that scales",
       "BT /F2 10 Tf 2 0 0 2 72 700 Tm " + show(u"Balance") + " ET",
       std::string(testing::kLetterBox),
       {{.page = 1, .x = 72, .y = 76, .width = 84, .height = 20, .text = "Balance"}}},
      {"a transformation matrix that moves the text",
       "1 0 0 1 100 -100 cm BT /F2 10 Tf 72 720 Td " + show(u"Balance") + " ET",
       std::string(testing::kLetterBox),
       {{.page = 1, .x = 172, .y = 164, .width = 42, .height = 10, .text = "Balance"}}},
      {"hundredths",
       "BT /F2 10 Tf 72.126 720.004 Td " + show(u"Balance") + " ET",
       std::string(testing::kLetterBox),
       {{.page = 1, .x = 72.13, .y = 64, .width = 42, .height = 10, .text = "Balance"}}},
      {"characters through the font's ToUnicode map",
       "BT /F2 10 Tf 72 720 Td " + show(u"\u041E\u0441\u0442\u0430\u0442\u043E\u043A") + " ET",
       std::string(testing::kLetterBox),
       {{.page = 1,
         .x = 72,
         .y = 64,
         .width = 42,
         .height = 10,
         .text = "\u041E\u0441\u0442\u0430\u0442\u043E\u043A"}}},
      {"text at 2e306, beyond any page",
       "BT /F2 10 Tf 72 720 Td " + show(u"Opening") + " 1 0 0 1 2" + std::string(306, '0') +
           " 700 Tm " + show(u"Balance") + " ET",
       std::string(testing::kLetterBox),
       {{.page = 1, .x = 72, .y = 64, .width = 42, .height = 10, .text = "Opening"}}},
      {"no text", "0 0 10 10 re f", std::string(testing::kLetterBox), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPdf pdf;
    add_glyph_page(pdf, c.content, c.media_box);
    const std::optional<SpanExtraction> extraction = extract_poppler_spans(pdf.bytes());
    ASSERT_TRUE(extraction.has_value());
    EXPECT_EQ(extraction->spans, c.expected);
  }
}

TEST(PopplerSpans, NumbersPagesFromOneAndCountsPagesWithoutText) {
  TestPdf pdf;
  add_glyph_page(pdf, "BT /F2 10 Tf 72 720 Td " + show(u"Opening") + " ET");
  // The null content leaves page 2 without text. It is still counted in page_count but gives no
  // span, so the second span is on page 3.
  pdf.add_page(QPDFObjectHandle::newNull());
  add_glyph_page(pdf, "BT /F2 10 Tf 72 720 Td " + show(u"Balance") + " ET");
  const std::optional<SpanExtraction> extraction = extract_poppler_spans(pdf.bytes());
  ASSERT_TRUE(extraction.has_value());
  EXPECT_EQ(extraction->page_count, 3u);
  // This second reading reports itself as the vector engine, and vector_span_count equals the
  // number of spans.
  EXPECT_EQ(extraction->engine, "pdf_vector");
  EXPECT_FALSE(extraction->used_ocr);
  EXPECT_EQ(extraction->vector_span_count, 2u);
  ASSERT_EQ(extraction->spans.size(), 2u);
  EXPECT_EQ(extraction->spans[0].page, 1u);
  EXPECT_EQ(extraction->spans[1].page, 3u);
  EXPECT_EQ(extraction->spans[1].text, "Balance");
}

// The second reading keeps the page bound of the first. (Poppler itself refuses a tree that
// lists one page many times: it wants as many objects as pages.)
TEST(PopplerSpans, GivesNothingForMorePagesThanTheBound) {
  // At exactly kMaxPdfPages the extraction succeeds with every page counted. One page more gives
  // nothing.
  for (const uint32_t pages : {kMaxPdfPages, kMaxPdfPages + 1}) {
    SCOPED_TRACE(pages);
    TestPdf pdf;
    QPDFObjectHandle content = pdf.raw_stream("0 0 1 1 re f");
    for (uint32_t i = 0; i < pages; ++i)
      pdf.add_page(content);
    const std::optional<SpanExtraction> extraction = extract_poppler_spans(pdf.bytes());
    EXPECT_EQ(extraction.has_value(), pages <= kMaxPdfPages);
    if (extraction) {
      EXPECT_EQ(extraction->page_count, pages);
    }
  }
}

TEST(PopplerSpans, GivesNothingForWhatPopplerCannotOpen) {
  TestPdf locked;
  locked.add_page("BT 72 720 Td (Secret) Tj ET");
  struct Case {
    std::string name;
    std::string bytes;
  };
  // The locked file has a user password, and none is passed here, so Poppler must refuse it like
  // the files that are not PDFs.
  const Case cases[] = {
      {"no bytes", ""},
      {"not a PDF", "Opening Balance 1,234.56"},
      {"a header and nothing else", "%PDF-1.4\nnothing else\n"},
      {"a user password", locked.bytes("user", "owner")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(extract_poppler_spans(c.bytes).has_value());
  }
}

}  // namespace
}  // namespace tallyvale
