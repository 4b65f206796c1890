// Pages written by the sample generator read back through the text-layer reader at the places
// and sizes they were laid out, whichever text operators carry them.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "pdf_page_writer.h"
#include "tallyvale/vector_spans.h"

namespace samplegen {
namespace {

double hundredths(double value) {
  return std::round(value * 100) / 100;
}

// Two pages: runs on one line reached across, a line at the default leading (T*), a wider gap
// and a move back up (TD), right alignment, kerning pairs and a font change.
std::vector<Page> sample_pages(TextOperators operators) {
  std::vector<Page> pages;
  for (int number = 1; number <= 2; ++number) {
    Page page(operators);
    // Three runs share top 100, the last right-aligned to 576, so its x is moved left by its drawn
    // width.
    page.text(36, 100, Font::kHelvetica, 9, "11/03");
    page.text(94, 100, Font::kHelvetica, 9, "Card Purchase AVATAR Yoga Total");
    page.text(576, 100, Font::kHelveticaBold, 9, "1,234.56", Align::kRight);
    // The page number is part of the text, so the two pages differ and a span reported on the
    // wrong page fails the comparison.
    page.text(36, 111, Font::kHelvetica, 9, "Page " + std::to_string(number) + " continued");
    page.text(36, 130.5, Font::kHelvetica, 8, "after a wider gap");
    page.text(300, 60, Font::kHelveticaBold, 12, "back up the page");
    page.rule(36, 576, 104);
    pages.push_back(std::move(page));
  }
  return pages;
}

TEST(PdfPageWriter, EveryOperatorSetReadsBackWhereItWasPlaced) {
  struct Case {
    TextOperators operators;
    const char* name;
    bool contents_array;
  };
  const std::vector<Case> cases = {
      {TextOperators::kMatrix, "matrix", false},
      {TextOperators::kRelative, "relative", false},
      {TextOperators::kLeading, "leading", true},
      {TextOperators::kScaledKerned, "scaled-kerned", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Page> pages = sample_pages(c.operators);
    const std::string path = ::testing::TempDir() + "samplegen-" + c.name + ".pdf";
    // The case's flag decides whether graphics and text go into separate content streams; the
    // reader must return the same spans either way.
    write_text_pdf(pages, path, c.contents_array);

    const auto extraction = tallyvale::extract_vector_spans(path);
    ASSERT_TRUE(extraction.ok()) << extraction.error();
    EXPECT_EQ(extraction.value().page_count, 2u);
    std::vector<tallyvale::PageSpan> expected;
    for (uint32_t page = 1; page <= pages.size(); ++page) {
      for (const TextRun& run : pages[page - 1].runs()) {
        // Expected width is characters × size × 0.52, rounded: "11/03" at 9 pt gives 5 × 9 × 0.52
        // = 23.4. The expected y is the run's top and the height its point size.
        expected.push_back(tallyvale::PageSpan{
            .page = page,
            .x = run.x,
            .y = run.top,
            .width = hundredths(static_cast<double>(run.text.size()) * run.size * 0.52),
            .height = run.size,
            .text = run.text});
      }
    }
    // The whole vector is compared, so order, count and every field must match on both pages.
    EXPECT_EQ(extraction.value().spans, expected);
  }
}

TEST(PdfPageWriter, RightAlignmentUsesTheDrawnWidth) {
  struct Case {
    TextOperators operators;
    double expected_x;  // 576 minus the Helvetica-Bold width of "1,234.56" at 9 pt
  };
  // 9 × 3.892 is 35.028, so the run starts at 540.972, kept as 540.97; the scaled-kerned set must
  // land on that same x.
  const std::vector<Case> cases = {
      {TextOperators::kMatrix, 576 - 9 * 3.892},
      {TextOperators::kScaledKerned, 576 - 9 * 3.892},  // no kerning pair in the digits
  };
  for (const Case& c : cases) {
    Page page(c.operators);
    page.text(576, 100, Font::kHelveticaBold, 9, "1,234.56", Align::kRight);
    EXPECT_DOUBLE_EQ(page.runs().front().x, hundredths(c.expected_x));
  }
}

TEST(PdfPageWriter, RefusesLayoutsAReaderWouldMisread) {
  struct Case {
    const char* name;
    double second_x;
    double second_top;
    bool refused;
  };
  // A second run at 80 starts only about 6.6 points after the first ends and is refused, while one
  // at 120 is accepted; a top 4 points lower is refused, while one 10 lower reads as the next
  // line.
  const std::vector<Case> cases = {
      {"apart", 120, 100, false},
      {"merged into one cell", 80, 100, true},  // "DATE PAID" at 8 pt ends near 73.4
      {"next line", 36, 110, false},
      {"jumbled baselines", 200, 104, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page page(TextOperators::kMatrix);
    page.text(36, 100, Font::kHelveticaBold, 8, "DATE PAID");
    page.text(c.second_x, c.second_top, Font::kHelveticaBold, 8, "DESCRIPTION");
    if (c.refused) {
      EXPECT_THROW(page.check_separation(), std::logic_error);
    } else {
      EXPECT_NO_THROW(page.check_separation());
    }
  }
}

TEST(PdfPageWriter, RefusesTextItCannotPrintFaithfully) {
  // Empty text, a leading space, a doubled space and non-ASCII bytes are each rejected with
  // invalid_argument as soon as the run is added.
  for (const char* text : {"", " leading space", "double  space", "caf\xC3\xA9"}) {
    SCOPED_TRACE(text);
    Page page(TextOperators::kMatrix);
    EXPECT_THROW(page.text(36, 100, Font::kHelvetica, 9, text), std::invalid_argument);
  }
}

TEST(PdfPageWriter, NumbersAreWrittenToTheHundredth) {
  struct Case {
    double value;
    std::string expected;
  };
  // 384.125 rounds up to 384.13, whole values print without a decimal point, and -0.001 rounds to
  // zero and prints without a sign.
  const std::vector<Case> cases = {
      {12, "12"}, {0.5, "0.5"}, {384.125, "384.13"}, {691.9, "691.9"}, {-0.001, "0"}, {-16, "-16"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pdf_number(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace samplegen
