/*
 * Runs acquire_statement_spans end to end. Each case writes a small PDF into a scratch folder and
 * acquires it with a private temporary folder and a PATH that holds only the programs the case
 * links in, then checks which engine produced the spans. Without pdftoppm on that PATH any OCR
 * attempt fails, so success there proves the text layer was read. With pdftoppm present, the OCR
 * output these cases expect is the single word "scanned".
 */
#include "tallyvale/acquire.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "glyph_code_font.h"
#include "scratch.h"
#include "tallyvale/pdf_text.h"
#include "tallyvale/span_extraction.h"
#include "test_pdf.h"

namespace tallyvale {
namespace {

using testing::GlyphCodeFont;
using testing::ScratchFolder;
using testing::TestPdf;

// Acquisition with a private temporary folder and the given programs on the PATH.
class AcquireStatementSpans : public ::testing::Test, protected testing::OcrSandbox {
 protected:
  // Links the system pdftoppm into the sandbox's bin_ folder. Until a case calls this, rendering
  // pages for OCR fails because the program cannot be found, as PassesOcrFailuresOnUnchanged
  // relies on.
  void put_pdftoppm_on_the_path() {
    std::filesystem::create_symlink("/usr/bin/pdftoppm", bin_ / "pdftoppm");
  }

  // Writes a one-page PDF with a 36 by 36 point media box whose content stream is `content`
  // verbatim, and returns its path in the scratch folder.
  std::string pdf(const std::string& name, std::string_view content) {
    TestPdf pdf;
    pdf.add_page(pdf.raw_stream(content), "[0 0 36 36]");
    const std::string path = (scratch_ / name).string();
    pdf.write(path);
    return path;
  }

  // A Letter page that shows `text` in two-byte codes of a composite font.
  std::string glyph_code_pdf(const std::string& name, const GlyphCodeFont& font,
                             std::u16string_view text, bool with_to_unicode) {
    TestPdf pdf;
    // The hex string holds the font's glyph codes for `text`. with_to_unicode decides whether the
    // font carries a map back to characters, and that map is what separates the Cyrillic case from
    // the glyph-codes-only case.
    QPDFObjectHandle page = pdf.add_page("BT /F2 10 Tf 72 720 Td " + font.hex(text) + " Tj ET");
    GlyphCodeFont::add_to_page(page, "/F2", font.make(pdf.qpdf(), with_to_unicode));
    const std::string path = (scratch_ / name).string();
    pdf.write(path);
    return path;
  }
};

TEST_F(AcquireStatementSpans, ReturnsTheTextLayerWithoutStartingAnyProgram) {
  // pdftoppm is not on the PATH: any attempt at OCR would fail.
  const Result<SpanExtraction> result =
      acquire_statement_spans(pdf("text.pdf", "BT 2 20 Td (Total) Tj ET"), false, tesseract_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().engine, "pdf_vector");
  EXPECT_FALSE(result.value().used_ocr);
  EXPECT_EQ(result.value().vector_span_count, 1u);
  EXPECT_EQ(result.value().spans.at(0).text, "Total");
}

// A content stream that only saves and restores the graphics state shows no text, so acquisition
// renders the page. page_count still reports the one page even though no vector spans were found.
TEST_F(AcquireStatementSpans, FallsBackToOcrWhenThereIsNoText) {
  put_pdftoppm_on_the_path();
  const Result<SpanExtraction> result =
      acquire_statement_spans(pdf("scan.pdf", "q 1 0 0 1 0 0 cm Q"), false, tesseract_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().engine, "tesseract_tsv");
  EXPECT_TRUE(result.value().used_ocr);
  EXPECT_EQ(result.value().vector_span_count, 0u);
  EXPECT_EQ(result.value().page_count, 1u);
  EXPECT_EQ(result.value().spans.at(0).text, "scanned");
}

// With OCR forced the vector reading is skipped entirely, so vector_span_count stays 0 even though
// the page shows "Total".
TEST_F(AcquireStatementSpans, ForcedOcrIgnoresTheTextLayer) {
  put_pdftoppm_on_the_path();
  const Result<SpanExtraction> result =
      acquire_statement_spans(pdf("text.pdf", "BT 2 20 Td (Total) Tj ET"), true, tesseract_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().engine, "tesseract_tsv");
  EXPECT_EQ(result.value().vector_span_count, 0u);
  ASSERT_EQ(result.value().spans.size(), 1u);
  EXPECT_EQ(result.value().spans[0].text, "scanned");
}

// The bytes begin like a PDF but contain nothing else, so loading fails. rfind at position 0
// checks that the message starts with the load-failure prefix naming the path.
TEST_F(AcquireStatementSpans, NeverRendersAFileThatDoesNotLoad) {
  put_pdftoppm_on_the_path();
  const std::string path = (scratch_ / "broken.pdf").string();
  TestPdf::write_file(path, "%PDF-1.4\nnothing else\n");
  const Result<SpanExtraction> result = acquire_statement_spans(path, false, tesseract_);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().rfind("Failed to load PDF '" + path + "': ", 0), 0u) << result.error();
}

// No pdftoppm is linked here, so the empty page falls through to OCR, and the error from starting
// pdftoppm must come back word for word. temp_ must also be empty afterwards, so OCR leaves no
// work folder behind when it fails.
TEST_F(AcquireStatementSpans, PassesOcrFailuresOnUnchanged) {
  const Result<SpanExtraction> result =
      acquire_statement_spans(pdf("scan.pdf", ""), false, tesseract_);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(),
            "Local Tesseract OCR requires 'pdftoppm' (Poppler) in PATH to rasterize PDF pages: "
            "No such file or directory");
  EXPECT_TRUE(ScratchFolder::entries(temp_).empty());
}

// A FIFO is refused as not a regular file; opening one for reading would block until a writer
// appears. The same message is expected with OCR forced, so the file check comes before the choice
// of engine.
TEST_F(AcquireStatementSpans, FailsAtOnceOnAPipeEvenWithOcrForced) {
  put_pdftoppm_on_the_path();
  const std::string path = (scratch_ / "y.pdf").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  for (const bool force_ocr : {false, true}) {
    SCOPED_TRACE(force_ocr);
    const Result<SpanExtraction> result = acquire_statement_spans(path, force_ocr, tesseract_);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Failed to load PDF '" + path + "': not a regular file");
  }
}

// What a caller hashed is what is read: the path only names the file in messages, and OCR
// renders a private copy of the bytes.
TEST_F(AcquireStatementSpans, ReadsTheBytesItIsGivenNeverTheFile) {
  put_pdftoppm_on_the_path();
  // This path sits inside a folder that never exists, so any attempt to open it would fail.
  // Success therefore shows that only the given bytes were read.
  const std::string nowhere = (scratch_ / "gone" / "statement.pdf").string();
  const std::string text = testing::read_file(pdf("text.pdf", "BT 2 20 Td (Total) Tj ET"));
  const std::string scan = testing::read_file(pdf("scan.pdf", "q 1 0 0 1 0 0 cm Q"));

  const Result<SpanExtraction> vector =
      acquire_statement_spans_from_bytes(text, nowhere, false, tesseract_);
  ASSERT_TRUE(vector.ok()) << vector.error();
  EXPECT_EQ(vector.value().engine, "pdf_vector");
  EXPECT_EQ(vector.value().spans.at(0).text, "Total");

  // With OCR forced, the bytes that carry a text layer are rendered anyway; without it, the blank
  // scan falls back to OCR. Both runs must leave temp_ empty.
  for (const bool force_ocr : {false, true}) {
    SCOPED_TRACE(force_ocr);
    const Result<SpanExtraction> ocr =
        acquire_statement_spans_from_bytes(force_ocr ? text : scan, nowhere, force_ocr, tesseract_);
    ASSERT_TRUE(ocr.ok()) << ocr.error();
    EXPECT_EQ(ocr.value().engine, "tesseract_tsv");
    EXPECT_EQ(ocr.value().spans.at(0).text, "scanned");
  }
  EXPECT_TRUE(ScratchFolder::entries(temp_).empty());

  const Result<SpanExtraction> broken =
      acquire_statement_spans_from_bytes("%PDF-1.4\nnothing else\n", nowhere, false, tesseract_);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().rfind("Failed to load PDF '" + nowhere + "': ", 0), 0u)
      << broken.error();
}

// Statements printed by Chromium from first-community-statement.html (make_font_fixtures.sh).
std::string fixture(const std::string& name) {
  // Fixtures are looked up in a fixtures folder next to this source file, as __FILE__ names it.
  return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string();
}

// Matches whole span texts exactly: a word split across two spans, or joined to its neighbour,
// does not count.
bool has_text(const SpanExtraction& extraction, const std::string& text) {
  return std::any_of(extraction.spans.begin(), extraction.spans.end(),
                     [&](const PageSpan& span) { return span.text == text; });
}

TEST_F(AcquireStatementSpans, DropsTextAtPositionsThatAreNotNumbersAndKeepsTheRest) {
  // 2e306 is a finite number, but a hundred times it is not; PDF numbers have no exponent.
  const std::string far = "2" + std::string(306, '0');
  TestPdf pdf;
  // "Right" is placed at x = 2e306 and "Below" at y = -2e306. Only "Opening" and "Closing" keep
  // usable positions, and they must remain in their original order.
  pdf.add_page("BT /F1 10 Tf 72 720 Td (Opening) Tj 1 0 0 1 " + far + " 700 Tm (Right) Tj " +
               "1 0 0 1 72 -" + far + " Tm (Below) Tj 1 0 0 1 72 680 Tm (Closing) Tj ET");
  const std::string path = (scratch_ / "far.pdf").string();
  pdf.write(path);
  const Result<SpanExtraction> result = acquire_statement_spans(path, false, tesseract_);
  ASSERT_TRUE(result.ok()) << result.error();
  std::vector<std::string> texts;
  for (const PageSpan& span : result.value().spans)
    texts.push_back(span.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Opening", "Closing"}));
  EXPECT_EQ(write_json(result.value()).find("null"), std::string::npos);
}

TEST_F(AcquireStatementSpans, ReadsAPrintedStatementThroughItsFontsWithoutOcr) {
  // pdftoppm is not on the PATH: any attempt at OCR would fail.
  const Result<SpanExtraction> result =
      acquire_statement_spans(fixture("first-community-chromium.pdf"), false, tesseract_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().engine, "pdf_vector");
  EXPECT_FALSE(result.value().used_ocr);
  EXPECT_EQ(result.value().page_count, 1u);
  // 85 is the readability share below which the vector reader looks for another reading. Clearing
  // it here shows that the fonts' own decoding was enough, and "Lumière" checks that a non-ASCII
  // letter comes through intact.
  EXPECT_GE(readability_percent(result.value().spans).value_or(0), 85u);
  EXPECT_TRUE(has_text(result.value(), "Community"));
  EXPECT_TRUE(has_text(result.value(), "Lumi\u00E8re"));
  EXPECT_TRUE(has_text(result.value(), "$11,288.23"));
}

// Both inputs use composite fonts without ToUnicode maps, so their codes are glyph numbers that
// must not pass for text. Acquisition has to render the pages and report no vector spans.
TEST_F(AcquireStatementSpans, ReadsFontsWithoutCharactersThroughOcr) {
  put_pdftoppm_on_the_path();
  struct Case {
    std::string name;
    std::string path;
  };
  // The first is a real printed statement whose maps were left out; the second is a minimal page
  // built here that shows "Total" only as glyph codes.
  const Case cases[] = {
      {"printed statement without ToUnicode maps", fixture("first-community-no-unicode.pdf")},
      {"glyph codes only", glyph_code_pdf("codes.pdf", GlyphCodeFont(u"Total"), u"Total", false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<SpanExtraction> result = acquire_statement_spans(c.path, false, tesseract_);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().engine, "tesseract_tsv");
    EXPECT_TRUE(result.value().used_ocr);
    EXPECT_EQ(result.value().vector_span_count, 0u);
    EXPECT_TRUE(has_text(result.value(), "scanned"));
  }
}

// Here the font does carry a ToUnicode map, so the page decodes to Cyrillic letters. Even though
// few characters are ASCII, this reading must win over OCR, which is not on the PATH anyway. The
// words split at spaces into three spans.
TEST_F(AcquireStatementSpans, ReturnsCyrillicTextAsItIsWithoutOcr) {
  // pdftoppm is not on the PATH: any attempt at OCR would fail.
  const std::u16string text = u"\u041E\u0441\u0442\u0430\u0442\u043E\u043A 1 234,56";
  const Result<SpanExtraction> result = acquire_statement_spans(
      glyph_code_pdf("cyrillic.pdf", GlyphCodeFont(text), text, true), false, tesseract_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().engine, "pdf_vector");
  std::vector<std::string> texts;
  for (const PageSpan& span : result.value().spans)
    texts.push_back(span.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"\u041E\u0441\u0442\u0430\u0442\u043E\u043A", "1",
                                             "234,56"}));
}

}  // namespace
}  // namespace tallyvale
