/*
 * Tests turning Tesseract TSV output into `PageSpan`s, `ocr_scale` and `png_image_size`. Only
 * level-5 rows with a usable confidence, readable box and non-blank text become spans, kept in row
 * order. Each span's pixel box is multiplied by the page's `OcrScale` and rounded to hundredths.
 * `ocr_scale` maps an image of any size onto a 612×792 page. `png_image_size` reads the width and
 * height from a PNG's IHDR chunk.
 */
#include "tallyvale/tesseract_tsv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "print_span.h"

namespace tallyvale {
namespace {

// The header line Tesseract writes, split into two literals only for line length.
constexpr std::string_view kHeader =
    "level\tpage_num\tblock_num\tpar_num\tline_num\tword_"
    "num\tleft\ttop\twidth\theight\tconf\ttext\n";

// A row with the given level, box, confidence and text; the middle columns do not matter.
std::string row(std::string level, std::string left, std::string top, std::string width,
                std::string height, std::string conf, std::string text) {
  // Column order: level, five position fields, left, top, width, height, confidence, text.
  return level + "\t1\t1\t1\t1\t1\t" + left + "\t" + top + "\t" + width + "\t" + height + "\t" +
         conf + "\t" + text + "\n";
}

// 0.24 = 612/2550 = 792/3300, the scale of a 300 dpi Letter image. So 300 px → 72, 600 → 144 and
// 100 → 24.
const OcrScale kLetter300{0.24, 0.24};

TEST(TesseractTsv, ReadsWordRowsAndSkipsEverythingElse) {
  struct Case {
    std::string name;
    std::string tsv;
    std::vector<PageSpan> expected;
  };
  // A height of 20 px would scale to 4.8, yet 6 is expected: the parser lifts small heights to 6.
  // An unreadable height gives 6 as well, and an unreadable width gives 1.
  const PageSpan word{.page = 2, .x = 72, .y = 144, .width = 24, .height = 6, .text = "Deposit"};
  // Rejected rows: a level other than 5, a confidence of −1, NaN or text, blank text (a no-break
  // space counts as blank), fewer than 12 fields, and coordinates of 1e307. Accepted: a header
  // anywhere, CRLF endings, a missing final newline, extra fields, " +5 " as the level, and
  // confidence 0.
  const Case cases[] = {
      {"word row",
       std::string(kHeader) + row("5", "300", "600", "100", "20", "96.5", "Deposit"),
       {word}},
      {"no header", row("5", "300", "600", "100", "20", "96.5", "Deposit"), {word}},
      {"header-like later line",
       row("5", "300", "600", "100", "20", "96.5", "Deposit") + std::string(kHeader),
       {word}},
      {"crlf", "level\tx\r\n" + row("5", "300", "600", "100", "20", "1", "Deposit\r"), {word}},
      {"no final newline", "5\t1\t1\t1\t1\t1\t300\t600\t100\t20\t1\tDeposit", {word}},
      {"eleven fields", "5\t1\t1\t1\t1\t1\t300\t600\t100\t20\t96\n", {}},
      {"extra fields ignored",
       "5\t1\t1\t1\t1\t1\t300\t600\t100\t20\t96\tDeposit\textra\tmore\n",
       {word}},
      {"level 4", row("4", "300", "600", "100", "20", "96", "Deposit"), {}},
      {"level with plus and spaces",
       row(" +5 ", "300", "600", "100", "20", "96", "Deposit"),
       {word}},
      {"level not a number", row("five", "300", "600", "100", "20", "96", "Deposit"), {}},
      {"conf -1", row("5", "300", "600", "100", "20", "-1", "Deposit"), {}},
      {"conf 0", row("5", "300", "600", "100", "20", "0", "Deposit"), {word}},
      {"conf not a number", row("5", "300", "600", "100", "20", "high", "Deposit"), {}},
      {"conf NaN", row("5", "300", "600", "100", "20", "nan", "Deposit"), {}},
      {"blank text", row("5", "300", "600", "100", "20", "96", " \u00A0 "), {}},
      {"text trimmed", row("5", "300", "600", "100", "20", "96", " Deposit "), {word}},
      {"width not a number",
       row("5", "300", "600", "wide", "20", "96", "Deposit"),
       {{.page = 2, .x = 72, .y = 144, .width = 1, .height = 6, .text = "Deposit"}}},
      {"height not a number",
       row("5", "300", "600", "100", "tall", "96", "Deposit"),
       {{.page = 2, .x = 72, .y = 144, .width = 24, .height = 6, .text = "Deposit"}}},
      {"left and top not numbers",
       row("5", "x", "", "100", "40", "96", "Deposit"),
       {{.page = 2, .x = 0, .y = 0, .width = 24, .height = 9.6, .text = "Deposit"}}},
      {"left beyond any page", row("5", "1e307", "600", "100", "20", "96", "Deposit"), {}},
      {"top beyond any page", row("5", "300", "-1e307", "100", "20", "96", "Deposit"), {}},
      {"box beyond any page", row("5", "300", "600", "1e307", "1e307", "96", "Deposit"), {}},
      {"invalid UTF-8",
       row("5", "300", "600", "100", "20", "96", "Caf\xE9"),
       {{.page = 2, .x = 72, .y = 144, .width = 24, .height = 6, .text = "Caf\uFFFD"}}},
      {"empty", "", {}},
  };
  // Page 2 is passed in and copied into each span.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(spans_from_tesseract_tsv(c.tsv, 2, kLetter300), c.expected);
  }
}

TEST(TesseractTsv, KeepsRowOrderAndRoundsScaledBoxes) {
  // A4 at 300 dpi: sx = 612/2480 ≈ 0.24677 and sy = 792/3508 ≈ 0.22577. So 1000 px → 246.77 and
  // 225.77, 250 → 61.69, 50 → 11.29, 100 → 24.68 and 2000 → 451.54. Top is scaled as it is, with
  // no flip.
  const OcrScale a4 = ocr_scale({2480, 3508});
  const std::string tsv = std::string(kHeader) + row("5", "1000", "1000", "250", "50", "90", "B") +
                          row("5", "100", "2000", "250", "50", "90", "A");
  // Row B comes first in the input and stays first, so spans are not sorted by position.
  EXPECT_EQ(spans_from_tesseract_tsv(tsv, 1, a4),
            (std::vector<PageSpan>{
                {.page = 1, .x = 246.77, .y = 225.77, .width = 61.69, .height = 11.29, .text = "B"},
                {.page = 1, .x = 24.68, .y = 451.54, .width = 61.69, .height = 11.29, .text = "A"},
            }));
}

TEST(OcrScale, MapsEveryImageOntoALetterPage) {
  struct Case {
    ImageSize size;
    double sx;
    double sy;
  };
  // Width and height scale separately: 1275×1650 (150 dpi Letter) gives 0.48. A zero width still
  // gives 0.24 for both axes instead of dividing by zero.
  const Case cases[] = {
      {{2550, 3300}, 0.24, 0.24},
      {{2480, 3508}, 612.0 / 2480, 792.0 / 3508},  // A4 at 300 dpi: about 0.2468 and 0.2258
      {{1275, 1650}, 0.48, 0.48},
      {{0, 3300}, 0.24, 0.24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
    const OcrScale scale = ocr_scale(c.size);
    EXPECT_DOUBLE_EQ(scale.sx, c.sx);
    EXPECT_DOUBLE_EQ(scale.sy, c.sy);
  }
}

TEST(PngImageSize, ReadsTheHeaderChunk) {
  // The 8-byte PNG signature, then the IHDR length (13) and type. Width and height follow as
  // big-endian 32-bit values, here 2550 and 3300.
  const std::string signature("\x89PNG\r\n\x1a\n", 8);
  const std::string ihdr_start("\x00\x00\x00\x0DIHDR", 8);
  const std::string letter =
      signature + ihdr_start + std::string("\x00\x00\x09\xF6\x00\x00\x0C\xE4", 8);
  struct Case {
    std::string name;
    std::string bytes;
    std::optional<ImageSize> expected;
  };
  // 24 bytes are needed up to the end of the height, so 23 fail. A changed signature and a zero
  // width also give no size.
  const Case cases[] = {
      {"letter", letter, ImageSize{2550, 3300}},
      {"23 bytes", letter.substr(0, 23), std::nullopt},
      {"not a PNG", "GIF89a" + letter.substr(6), std::nullopt},
      {"zero width", signature + ihdr_start + std::string("\0\0\0\0\0\0\x0C\xE4", 8), std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(png_image_size(c.bytes), c.expected);
  }
}

}  // namespace
}  // namespace tallyvale
