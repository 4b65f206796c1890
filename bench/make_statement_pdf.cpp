// Writes the benchmark statements: a long text statement (Flate-compressed content, rows set
// with Tm, Td, TJ and graphics between them), the same statement shown in two-byte glyph codes
// of a composite font with a ToUnicode map (as Chromium prints), or an image-only scan made of
// rendered pages.
//   make-statement-pdf text OUT.pdf PAGES ROWS_PER_PAGE
//   make-statement-pdf glyphs OUT.pdf PAGES ROWS_PER_PAGE
//   make-statement-pdf scan OUT.pdf PAGE.pgm...      (8-bit binary PGM files, one per page)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "glyph_code_font.h"
#include "test_pdf.h"

namespace {

using tallyvale::testing::GlyphCodeFont;
using tallyvale::testing::TestPdf;

// A text as a PDF string operand: a literal string, or two-byte codes of the glyph font.
using ShowText = std::function<std::string(const std::string&)>;

constexpr const char* kPayees[] = {
    "HARBOR LANE COFFEE",       "NORTHWIND OFFICE SUPPLY",
    "ACH PAYROLL BLUEFIN LABS", "CITY OF MAPLETON WATER",
    "ORCHARD GROCERS #2231",    "ONLINE TRANSFER TO SAV 4417",
    "KESTREL AIR 0160298",      "CHECK 1042",
    "RIVERBEND INSURANCE PREM", "DEPOSIT REMOTE CAPTURE",
    "CARD 8812 TALLOW & PINE",  "STRIPE TRANSFER ST-8841",
};

std::string money(int64_t cents) {
  const int64_t magnitude = cents < 0 ? -cents : cents;
  const std::string whole = std::to_string(magnitude / 100);
  std::string digits;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) digits += ',';
    digits += whole[i];
  }
  char fraction[4];
  std::snprintf(fraction, sizeof fraction, ".%02d", static_cast<int>(magnitude % 100));
  return (cents < 0 ? "-" : "") + digits + fraction;
}

std::string page_content(int page, int rows, uint32_t& seed, int64_t& balance,
                         const ShowText& show) {
  std::ostringstream out;
  out << "q 0.85 g 72 700 468 18 re f Q\n"
      << "BT /F1 14 Tf 1 0 0 1 72 750 Tm " << show("Bluefin Labs LLC") << " Tj\n"
      << "/F1 9 Tf 0 -14 Td " << show("Business Complete Checking  Account ending 4417") << " Tj\n"
      << "1 0 0 1 480 750 Tm " << show("Page " + std::to_string(page)) << " Tj ET\n"
      << "BT /F1 9 Tf 1 0 0 1 76 705 Tm " << show("Date") << " Tj 60 0 Td " << show("Description")
      << " Tj 300 0 Td " << show("Amount") << " Tj 70 0 Td " << show("Balance") << " Tj ET\n";
  double y = 684;
  for (int row = 0; row < rows; ++row, y -= 15.5) {
    seed = seed * 1664525u + 1013904223u;
    const int64_t amount = static_cast<int64_t>(seed % 250000) - 150000;
    balance += amount;
    const char* payee = kPayees[(seed >> 8) % std::size(kPayees)];
    const std::string text(payee);
    const std::size_t split = text.find(' ');
    out << "BT /F1 8.5 Tf 1 0 0 1 76 " << y << " Tm "
        << show(std::to_string((row % 12) + 1) + "/" + std::to_string((row % 28) + 1)) << " Tj\n"
        << "60 0 Td [" << show(text.substr(0, split)) << " -278 " << show(text.substr(split + 1))
        << "] TJ\n"
        << "300 0 Td " << show(money(amount)) << " Tj\n"
        << "70 0 Td " << show(money(balance)) << " Tj ET\n"
        << "0.6 w 72 " << y - 4 << " m 540 " << y - 4 << " l S\n";
  }
  return out.str();
}

// With `glyphs`, every text is shown in two-byte codes of one composite font with a ToUnicode
// map, which the plain reading of the text layer cannot decode.
int write_text_statement(const std::string& path, int pages, int rows, bool glyphs) {
  TestPdf pdf;
  std::u16string printable_ascii;
  for (char16_t c = u' '; c <= u'~'; ++c)
    printable_ascii += c;
  const GlyphCodeFont font(printable_ascii);
  const QPDFObjectHandle font_object = glyphs ? font.make(pdf.qpdf(), true) : QPDFObjectHandle();
  const ShowText show = [&](const std::string& text) {
    if (!glyphs) return "(" + text + ")";
    return font.hex(std::u16string(text.begin(), text.end()));
  };
  uint32_t seed = 20260101;
  int64_t balance = 4'812'250;
  for (int page = 1; page <= pages; ++page) {
    QPDFObjectHandle added =
        pdf.add_page(pdf.flate_stream(page_content(page, rows, seed, balance, show)));
    if (glyphs) GlyphCodeFont::add_to_page(added, "/F1", font_object);
  }
  pdf.write(path);
  return 0;
}

// One page per PGM image, each drawn over the whole Letter page.
int write_scan(const std::string& path, const std::vector<std::string>& images) {
  TestPdf pdf;
  for (const std::string& image_path : images) {
    std::ifstream in(image_path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max_value = 0;
    in >> magic >> width >> height >> max_value;
    in.get();  // the single white space before the pixels
    const std::string pixels((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    if (magic != "P5" || max_value != 255 || pixels.size() != std::size_t(width) * height) {
      std::fprintf(stderr, "%s: not an 8-bit binary PGM\n", image_path.c_str());
      return 1;
    }
    QPDFObjectHandle image = pdf.flate_stream(pixels);
    QPDFObjectHandle dict = image.getDict();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    QPDFObjectHandle page = pdf.add_page(pdf.raw_stream("q 612 0 0 792 0 0 cm /Im1 Do Q"));
    QPDFObjectHandle resources = page.getKey("/Resources");
    resources.replaceKey("/XObject", QPDFObjectHandle::parse("<< >>"));
    resources.getKey("/XObject").replaceKey("/Im1", image);
  }
  pdf.write(path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && (args[0] == "text" || args[0] == "glyphs")) {
    return write_text_statement(args[1], std::stoi(args[2]), std::stoi(args[3]),
                                args[0] == "glyphs");
  }
  if (args.size() >= 3 && args[0] == "scan") {
    return write_scan(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  std::fprintf(stderr,
               "usage: make-statement-pdf text OUT.pdf PAGES ROWS_PER_PAGE\n"
               "       make-statement-pdf glyphs OUT.pdf PAGES ROWS_PER_PAGE\n"
               "       make-statement-pdf scan OUT.pdf PAGE.pgm...\n");
  return 2;
}
