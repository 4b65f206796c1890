// A composite font for test pages that shows text as two-byte glyph codes, as subset fonts of
// modern PDF producers do, with or without the ToUnicode map that says which character each
// code draws. Also used by the benchmark's statement generator.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tallyvale::testing {

class GlyphCodeFont {
 public:
  // Codes 1, 2, 3, ... draw the distinct characters of `alphabet` in their order of first
  // appearance (characters of the Basic Multilingual Plane), as a subset font numbers them.
  explicit GlyphCodeFont(std::u16string_view alphabet) {
    for (char16_t c : alphabet)
      if (alphabet_.find(c) == std::u16string::npos) alphabet_ += c;
  }

  // `text` as a hexadecimal string of two-byte codes for a content stream: "<00030001>".
  std::string hex(std::u16string_view text) const {
    std::string out = "<";
    for (char16_t c : text) {
      const std::size_t at = alphabet_.find(c);
      if (at == std::u16string::npos) throw std::invalid_argument("character not in the font");
      out += hex4(static_cast<unsigned>(at + 1));
    }
    return out + ">";
  }

  // The Type0 font dictionary with Identity-H codes over a descendant font of the character
  // collection `ordering` without a font program; with a ToUnicode map when `with_to_unicode`.
  QPDFObjectHandle make(QPDF& pdf, bool with_to_unicode,
                        std::string_view ordering = "Identity") const {
    QPDFObjectHandle descendant = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /AAAAAA+TestSans /DW 600"
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (" +
        std::string(ordering) +
        ") /Supplement 0 >>"
        " /FontDescriptor << /Type /FontDescriptor /FontName /AAAAAA+TestSans /Flags 32"
        " /FontBBox [0 -200 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200"
        " /CapHeight 700 /StemV 80 >> >>");
    QPDFObjectHandle font = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type0 /BaseFont /AAAAAA+TestSans /Encoding /Identity-H >>");
    font.replaceKey("/DescendantFonts",
                    QPDFObjectHandle::newArray({pdf.makeIndirectObject(descendant)}));
    if (with_to_unicode) {
      font.replaceKey("/ToUnicode", QPDFObjectHandle::newStream(&pdf, to_unicode_cmap()));
    }
    return pdf.makeIndirectObject(font);
  }

  // Makes `font` the page's font resource `name` ("/F2").
  static void add_to_page(QPDFObjectHandle page, const std::string& name, QPDFObjectHandle font) {
    page.getKey("/Resources").getKey("/Font").replaceKey(name, font);
  }

 private:
  static std::string hex4(unsigned value) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", value & 0xFFFF);
    return digits;
  }

  std::string to_unicode_cmap() const {
    std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
        "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
    // At most 100 entries per block, as the CMap format asks.
    for (std::size_t start = 0; start < alphabet_.size(); start += 100) {
      const std::size_t end = std::min(alphabet_.size(), start + 100);
      cmap += std::to_string(end - start);
      cmap += " beginbfchar\n";
      for (std::size_t i = start; i < end; ++i) {
        // Appended piece by piece: GCC 12 misreads "literal" + std::string as overlapping copies.
        cmap += '<';
        cmap += hex4(static_cast<unsigned>(i + 1));
        cmap += "> <";
        cmap += hex4(alphabet_[i]);
        cmap += ">\n";
      }
      cmap += "endbfchar\n";
    }
    cmap += "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    return cmap;
  }

  std::u16string alphabet_;
};

}  // namespace tallyvale::testing
