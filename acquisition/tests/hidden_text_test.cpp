// Text a reader cannot see, forged into a page beside a row everyone sees: neither the text
// layer nor Poppler's words may read it, and text that is seen stays, however it is painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "print_span.h"
#include "tallyvale/extraction_limits.h"
#include "tallyvale/parse.h"
#include "tallyvale/span_extraction.h"
#include "tallyvale/statement_pdf.h"
#include "tallyvale/vector_spans.h"
#include "test_pdf.h"

namespace tallyvale {
namespace {

using testing::TestPdf;

// Every page begins with this row at y 700, so each case can check that the row everyone sees
// survives beside the one it forges at y 660, 40 points lower.
constexpr std::string_view kVisibleRow = "BT /F1 10 Tf 72 700 Td (Visible 100.00) Tj ET\n";

// Adds `object` to the page's resources under `category` (/XObject, /ExtGState) as `name`.
void add_resource(QPDFObjectHandle page, const std::string& category, const std::string& name,
                  QPDFObjectHandle object) {
  // The page must already carry /Resources; only the category dictionary beneath it is made on
  // demand, so a second resource of one category joins the first instead of replacing it.
  QPDFObjectHandle resources = page.getKey("/Resources");
  if (!resources.hasKey(category))
    resources.replaceKey(category, QPDFObjectHandle::newDictionary());
  resources.getKey(category).replaceKey(name, object);
}

// Adds `object` to the form's own resources under /XObject as `name`.
void add_form_xobject(QPDFObjectHandle form, const std::string& name, QPDFObjectHandle object) {
  // make_form always gives a form /Resources, so the lookup finds a dictionary; the /XObject entry
  // is made on first use, letting a form name itself or another form.
  QPDFObjectHandle resources = form.getDict().getKey("/Resources");
  if (!resources.hasKey("/XObject")) {
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
  }
  resources.getKey("/XObject").replaceKey(name, object);
}

// A form XObject with its own Helvetica /F1, drawn through `matrix`.
QPDFObjectHandle make_form(TestPdf& pdf, const std::string& content,
                           const std::string& matrix = "[1 0 0 1 0 0]") {
  // Indirect, so the same form can be named from several resource dictionaries, including its own,
  // as the looping and nesting tests need.
  QPDFObjectHandle form = pdf.qpdf().makeIndirectObject(pdf.raw_stream(content));
  QPDFObjectHandle dict = form.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  // The box reaches well past the page, so the form's own clip never hides its text; any hiding
  // comes from the case under test.
  dict.replaceKey("/BBox", QPDFObjectHandle::parse("[-1000 -1000 2000 2000]"));
  dict.replaceKey("/Matrix", QPDFObjectHandle::parse(matrix));
  dict.replaceKey("/Resources",
                  QPDFObjectHandle::parse("<< /Font << /F1 << /Type /Font /Subtype /Type1 "
                                          "/BaseFont /Helvetica >> >> >>"));
  return form;
}

// Both readings each test compares: the vector extraction, with its count of spans dropped as
// hidden, and Poppler's word list built from the same bytes.
struct Readings {
  SpanExtraction extraction;
  std::vector<PageSpan> careful;  // Poppler's words
};

// A failed extraction records a test failure and returns empty readings, so the checks that follow
// fail instead of reading from a failed Result.
Readings read(TestPdf& pdf) {
  const std::string bytes = pdf.bytes();
  Result<SpanExtraction> extraction = extract_vector_spans_from_bytes(bytes, "forged.pdf");
  if (!extraction) {
    ADD_FAILURE() << extraction.error();
    return {};
  }
  std::vector<PageSpan> careful = careful_reading_spans(bytes, extraction.value());
  return Readings{.extraction = std::move(extraction.value()), .careful = std::move(careful)};
}

// Matches substrings, so "Hidden" is found whether a reading keeps the row as one span or splits
// it into words.
bool has_text(const std::vector<PageSpan>& spans, std::string_view text) {
  return std::any_of(spans.begin(), spans.end(), [&](const PageSpan& span) {
    return span.text.find(text) != std::string::npos;
  });
}

using PageSetup = std::function<void(TestPdf&, QPDFObjectHandle)>;

void no_setup(TestPdf&, QPDFObjectHandle) {}

PageSetup with_graphics_state(std::string name, std::string state) {
  return [=](TestPdf&, QPDFObjectHandle page) {
    add_resource(page, "/ExtGState", name, QPDFObjectHandle::parse(state));
  };
}

TEST(HiddenText, NeitherReadingReadsTextNoReaderCanSee) {
  struct Case {
    std::string name;
    std::string hidden_row;  // shows "Hidden 999.00" where no reader sees it
    PageSetup setup;
  };
  // The row leaves out BT so each case can set its render mode, colour or clip before the text
  // object opens; it shows the text at (72, 660).
  const std::string row = "/F1 10 Tf 72 660 Td (Hidden 999.00) Tj ET";
  // Worked placements: the rectangles span 60 to 360 across and 640 to 680 up, around baseline
  // 660; the clip 300 100 50 50 lies far from it; a crop box starting at 680 keeps the row at 700
  // and drops 660; the quote operators move from 674 down one 14-point leading to 660, the
  // baseline of the other rows.
  const Case cases[] = {
      {"render mode 3, invisible", "BT 3 Tr " + row, no_setup},
      {"render mode 7, clipping only", "BT 7 Tr " + row, no_setup},
      {"white on the white page", "1 g BT " + row, no_setup},
      {"CMYK white on the white page", "0 0 0 0 k BT " + row, no_setup},
      {"white in an RGB colour space chosen by name", "/DeviceRGB cs 1 1 1 sc BT " + row, no_setup},
      {"the colour of a rectangle drawn before it", "0.2 0.4 0.8 rg 60 640 300 40 re f BT " + row,
       no_setup},
      {"the colour of a closed path that is a rectangle",
       "0 0 1 rg 60 640 m 360 640 l 360 680 l 60 680 l h f BT " + row, no_setup},
      {"a size under a point", "BT /F1 0.5 Tf 72 660 Td (Hidden 999.00) Tj ET", no_setup},
      {"a text matrix scaled by 0.001",
       "BT /F1 10 Tf 0.001 0 0 0.001 72 660 Tm (Hidden 999.00) Tj ET", no_setup},
      {"a transformation scaled by 0.001",
       "q 0.001 0 0 0.001 72 660 cm BT /F1 10 Tf (Hidden 999.00) Tj ET Q", no_setup},
      {"clipped away", "q 300 100 50 50 re W n BT " + row + " Q", no_setup},
      {"covered by a white rectangle drawn after it", "BT " + row + " 1 g 60 640 300 40 re f",
       no_setup},
      {"covered by a black rectangle drawn after it", "BT " + row + " 0 g 60 640 300 40 re f",
       no_setup},
      {"above the page", "BT /F1 10 Tf 72 900 Td (Hidden 999.00) Tj ET", no_setup},
      {"outside the crop box", "BT " + row,
       [](TestPdf&, QPDFObjectHandle page) {
         page.replaceKey("/CropBox", QPDFObjectHandle::parse("[0 680 612 792]"));
       }},
      {"a fill that lets everything through", "/GS0 gs BT " + row,
       with_graphics_state("/GS0", "<< /Type /ExtGState /ca 0 >>")},
      {"invisible inside a form", "/Fm1 Do",
       [&](TestPdf& pdf, QPDFObjectHandle page) {
         add_resource(page, "/XObject", "/Fm1", make_form(pdf, "BT 3 Tr " + row));
       }},
      {"white, shown with the quote operator",
       "1 g BT /F1 10 Tf 14 TL 72 674 Td (Hidden 999.00) ' ET", no_setup},
      {"white, shown with the double-quote operator",
       "1 g BT /F1 10 Tf 14 TL 72 674 Td 0 0 (Hidden 999.00) \" ET", no_setup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPdf pdf;
    QPDFObjectHandle page = pdf.add_page(std::string(kVisibleRow) + c.hidden_row);
    // Setup runs once the page exists, because it changes that page's own dictionary and
    // resources.
    c.setup(pdf, page);
    const Readings readings = read(pdf);
    const std::vector<PageSpan>& spans = readings.extraction.spans;
    EXPECT_TRUE(has_text(spans, "Visible 100.00"));
    EXPECT_FALSE(has_text(spans, "Hidden"));
    EXPECT_FALSE(has_text(spans, "999.00"));
    // The hidden row is one text show, so the extraction must count exactly one span dropped as
    // hidden.
    EXPECT_EQ(readings.extraction.hidden_span_count, 1u);
    // Poppler splits text into words, so the visible row is checked as "Visible" and "100.00"
    // apart rather than as one phrase.
    EXPECT_TRUE(has_text(readings.careful, "Visible"));
    EXPECT_TRUE(has_text(readings.careful, "100.00"));
    EXPECT_FALSE(has_text(readings.careful, "Hidden"));
    EXPECT_FALSE(has_text(readings.careful, "999.00"));
  }
}

TEST(HiddenText, TextAReaderSeesStays) {
  struct Case {
    std::string name;
    std::string row;  // shows "Seen 200.00"
    PageSetup setup;
  };
  const std::string row = "/F1 10 Tf 72 660 Td (Seen 200.00) Tj ET";
  // Each case sits close to a hidden one: a rectangle from 60 to 100 covers only the start of text
  // beginning at 72, the clip 50 600 400 100 holds (72, 660), a pattern colour space gives no
  // known colour to call white, render mode 1 strokes the outline, and 4 points is small but well
  // above the hidden half point.
  const Case cases[] = {
      {"coloured text on white", "1 0 0 rg BT " + row, no_setup},
      {"white text on a blue rectangle", "0 0 1 rg 60 640 300 40 re f 1 g BT " + row, no_setup},
      {"white text half on a blue rectangle", "0 0 1 rg 60 640 40 40 re f 1 g BT " + row, no_setup},
      {"inside a clip that holds it", "q 50 600 400 100 re W n BT " + row + " Q", no_setup},
      {"black text over a white rectangle drawn before it", "1 g 60 640 300 40 re f 0 g BT " + row,
       no_setup},
      {"a rectangle drawn after it over part of it", "BT " + row + " 0 g 60 640 30 40 re f",
       no_setup},
      {"a translucent rectangle drawn after it", "BT " + row + " /GS0 gs 0 g 60 640 300 40 re f",
       with_graphics_state("/GS0", "<< /Type /ExtGState /ca 0.5 >>")},
      {"white in a colour space of unknown colours", "/Pattern cs /P0 scn BT " + row, no_setup},
      {"outlined in black", "BT 1 Tr " + row, no_setup},
      {"a small but readable size", "BT /F1 4 Tf 72 660 Td (Seen 200.00) Tj ET", no_setup},
      {"white inside a form, on a black rectangle of the page", "0 g 60 640 300 40 re f /Fm1 Do",
       [&](TestPdf& pdf, QPDFObjectHandle page) {
         // The black rectangle is painted on the page before the form draws white text over it, so
         // the background under the text comes from outside the form.
         add_resource(page, "/XObject", "/Fm1", make_form(pdf, "1 g BT " + row));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPdf pdf;
    QPDFObjectHandle page = pdf.add_page(std::string(kVisibleRow) + c.row);
    c.setup(pdf, page);
    const Readings readings = read(pdf);
    EXPECT_TRUE(has_text(readings.extraction.spans, "Visible 100.00"));
    EXPECT_TRUE(has_text(readings.extraction.spans, "Seen 200.00"));
    EXPECT_EQ(readings.extraction.hidden_span_count, 0u);
    EXPECT_TRUE(has_text(readings.careful, "Seen"));
    EXPECT_TRUE(has_text(readings.careful, "200.00"));
  }
}

// A covered amount and the amount written over it: only the one on top is read.
TEST(HiddenText, TheAmountWrittenOverACoveredOneIsTheOneRead) {
  TestPdf pdf;
  // 999.00 is drawn at (72, 660), then a white rectangle from 70 to 110 across and 655 to 671 up
  // covers it, then 100.00 is drawn in black at the same spot.
  pdf.add_page(std::string(kVisibleRow) +
               "BT /F1 10 Tf 72 660 Td (999.00) Tj ET 1 g 70 655 40 16 re f "
               "0 g BT /F1 10 Tf 72 660 Td (100.00) Tj ET");
  const Readings readings = read(pdf);
  EXPECT_EQ(readings.extraction.hidden_span_count, 1u);
  EXPECT_FALSE(has_text(readings.extraction.spans, "999.00"));
  EXPECT_FALSE(has_text(readings.careful, "999.00"));
  // Two words 100.00: one in the visible row and one written over the covered amount.
  EXPECT_EQ(std::count_if(readings.careful.begin(), readings.careful.end(),
                          [](const PageSpan& word) { return word.text == "100.00"; }),
            2);
}

// True when Poppler's word `text` covers the point just above the baseline at (x, y from top).
bool word_at(const std::vector<PageSpan>& words, std::string_view text, double x, double y) {
  // The word must start no more than half a point right of x, reach at least one point past it,
  // and span the point two points above the baseline in top-down coordinates.
  return std::any_of(words.begin(), words.end(), [&](const PageSpan& word) {
    return word.text == text && word.x <= x + 0.5 && x + 1 <= word.x + word.width &&
           word.y <= y - 2 && y - 2 <= word.y + word.height;
  });
}

TEST(HiddenText, ReadsQuotedTextAndFormsInPlace) {
  TestPdf pdf;
  QPDFObjectHandle page = pdf.add_page(
      "BT /F1 10 Tf 14 TL 72 700 Td (First) Tj (Second) ' 2 1 (Third) \" ET\n"
      "q 1 0 0 1 100 -200 cm /Fm1 Do Q");
  QPDFObjectHandle inner =
      make_form(pdf, "BT /F1 10 Tf 72 700 Td (Inner) Tj ET", "[2 0 0 2 0 -800]");
  QPDFObjectHandle outer =
      make_form(pdf, "BT /F1 10 Tf 72 700 Td (Outer) Tj ET /Fm2 Do", "[1 0 0 1 10 20]");
  add_form_xobject(outer, "/Fm2", inner);
  add_resource(page, "/XObject", "/Fm1", outer);

  const Readings readings = read(pdf);
  // Width is characters times size times 0.52, rounded to hundredths, so "First" is 5 × 10 × 0.52
  // = 26; y counts down from the top of a 792-point page, so baseline 700 gives 92.
  const auto span = [](double x, double y, double size, const std::string& text) {
    return PageSpan{.page = 1,
                    .x = x,
                    .y = y,
                    .width = round_hundredths(static_cast<double>(text.size()) * size * 0.52),
                    .height = size,
                    .text = text};
  };
  // Outer: (72, 700) moved by (10, 20) and (100, -200). Inner: doubled, moved by (0, -800),
  // then as the outer form.
  EXPECT_EQ(readings.extraction.spans,
            (std::vector<PageSpan>{span(72, 92, 10, "First"), span(72, 106, 10, "Second"),
                                   span(72, 120, 10, "Third"), span(182, 272, 10, "Outer"),
                                   span(254, 372, 20, "Inner")}));
  // The quote operator moves one 14-point leading down to 686, y 106, and the double quote to 672,
  // y 120, its spacing operands leaving the line start alone; Outer lands at (182, 520), y 272,
  // and Inner at (254, 420), y 372, in 20 points after doubling.
  EXPECT_TRUE(word_at(readings.careful, "First", 72, 92));
  EXPECT_TRUE(word_at(readings.careful, "Second", 72, 106));
  EXPECT_TRUE(word_at(readings.careful, "Third", 72, 120));
  EXPECT_TRUE(word_at(readings.careful, "Outer", 182, 272));
  EXPECT_TRUE(word_at(readings.careful, "Inner", 254, 372));
}

TEST(HiddenText, DrawsAFormThatDrawsItselfOnce) {
  TestPdf pdf;
  QPDFObjectHandle page = pdf.add_page("/Fm1 Do");
  QPDFObjectHandle form = make_form(pdf, "BT /F1 10 Tf 72 700 Td (Looped) Tj ET /Fm1 Do");
  // The form names itself as /Fm1 in its own resources, so following every Do would recurse
  // forever; the reading must draw it once and stop, leaving one span.
  add_form_xobject(form, "/Fm1", form);
  add_resource(page, "/XObject", "/Fm1", form);
  const std::string bytes = pdf.bytes();
  const Result<SpanExtraction> extraction = extract_vector_spans_from_bytes(bytes, "loop.pdf");
  ASSERT_TRUE(extraction.ok()) << extraction.error();
  ASSERT_EQ(extraction.value().spans.size(), 1u);
  EXPECT_EQ(extraction.value().spans[0].text, "Looped");
}

TEST(HiddenText, FailsOnFormsNestedBeyondTheBound) {
  TestPdf pdf;
  QPDFObjectHandle page = pdf.add_page("/Fm Do");
  QPDFObjectHandle form = make_form(pdf, "BT /F1 10 Tf 72 700 Td (Deep) Tj ET");
  // The loop wraps the innermost form kMaxFormDepth times, so the page draws kMaxFormDepth + 1
  // forms inside one another, one more than the message allows.
  for (std::size_t depth = 0; depth < kMaxFormDepth; ++depth) {
    QPDFObjectHandle outer = make_form(pdf, "/Fm Do");
    add_form_xobject(outer, "/Fm", form);
    form = outer;
  }
  add_resource(page, "/XObject", "/Fm", form);
  const Result<SpanExtraction> extraction =
      extract_vector_spans_from_bytes(pdf.bytes(), "deep.pdf");
  ASSERT_FALSE(extraction.ok());
  // The whole load fails rather than dropping the deep text, and the message names the file and
  // the page.
  EXPECT_EQ(extraction.error(), "Failed to load PDF 'deep.pdf': more than " +
                                    std::to_string(kMaxFormDepth) +
                                    " forms inside one another on page 1");
}

TEST(HiddenText, TheStatementWarnsOfHiddenText) {
  TestPdf pdf;
  // Two invisible text shows, so the statement's warning must be the one built for a count of 2.
  pdf.add_page(std::string(kVisibleRow) + "BT 3 Tr /F1 10 Tf 72 660 Td (Hidden) Tj ET " +
               "BT 3 Tr /F1 10 Tf 72 640 Td (999.00) Tj ET");
  const std::string bytes = pdf.bytes();
  const Result<StatementPdfReading> reading =
      read_statement_pdf(bytes, "forged.pdf", "forged.pdf", false, std::nullopt);
  ASSERT_TRUE(reading.ok()) << reading.error();
  const std::vector<std::string>& warnings = reading.value().statement.warnings;
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), hidden_text_warning(2)), warnings.end());

  // A page with nothing hidden must give no warning that mentions text that cannot be seen.
  TestPdf plain;
  plain.add_page(std::string(kVisibleRow));
  const std::string plain_bytes = plain.bytes();
  const Result<StatementPdfReading> plain_reading =
      read_statement_pdf(plain_bytes, "plain.pdf", "plain.pdf", false, std::nullopt);
  ASSERT_TRUE(plain_reading.ok()) << plain_reading.error();
  for (const std::string& warning : plain_reading.value().statement.warnings)
    EXPECT_EQ(warning.find("cannot be seen"), std::string::npos) << warning;
}

}  // namespace
}  // namespace tallyvale
