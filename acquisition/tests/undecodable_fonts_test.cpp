/*
 * Tests `has_undecodable_font` over a document's page fonts. A composite font counts as
 * undecodable when its codes have no way to characters: there is no ToUnicode stream, and its
 * ordering is Identity or a collection Poppler does not map itself. Japan1 and Korea1 orderings do
 * not count, and neither does a simple Helvetica. A font built wrongly counts as undecodable. This
 * covers a ToUnicode that is not a stream, a missing or non-dictionary descendant, and an ordering
 * that is a name rather than a string.
 */
#include "undecodable_fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "glyph_code_font.h"
#include "test_pdf.h"

namespace tallyvale {
namespace {

using testing::GlyphCodeFont;
using testing::TestPdf;

TEST(UndecodableFonts, FindsCompositeFontsWithoutCharacters) {
  struct Case {
    std::string name;
    bool with_to_unicode;
    std::string ordering;
    bool expected;
  };
  const Case cases[] = {
      {"Identity with a ToUnicode map", true, "Identity", false},
      {"Identity without a ToUnicode map", false, "Identity", true},
      {"an unknown collection", false, "Custom", true},
      {"a Japanese collection Poppler maps itself", false, "Japan1", false},
      {"a Korean collection", false, "Korea1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPdf pdf;
    // The page shows the two-byte code 0001 in /F2, the font the case then installs.
    QPDFObjectHandle page = pdf.add_page("BT /F2 10 Tf 72 720 Td <0001> Tj ET");
    GlyphCodeFont::add_to_page(page, "/F2",
                               GlyphCodeFont(u"A").make(pdf.qpdf(), c.with_to_unicode, c.ordering));
    EXPECT_EQ(has_undecodable_font(pdf.qpdf()), c.expected);
  }
}

// Written straight into the page's resources rather than as objects of their own.
TEST(UndecodableFonts, ReadsFontsInsideResourcesAndJudgesMalformedOnes) {
  struct Case {
    std::string name;
    std::string font;
    bool expected;
  };
  // An Ordering of /Japan1 written as a name is judged undecodable, while the string (Japan1) is
  // not.
  const Case cases[] = {
      {"Helvetica", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", false},
      {"a ToUnicode that is not a stream",
       "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /ToUnicode /Identity-H"
       " /DescendantFonts [<< /CIDSystemInfo << /Ordering (Identity) >> >>] >>",
       true},
      {"no descendant font", "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H >>", true},
      {"a descendant that is not a dictionary",
       "<< /Type /Font /Subtype /Type0 /DescendantFonts [42] >>", true},
      {"an ordering that is not a string",
       "<< /Type /Font /Subtype /Type0 /DescendantFonts [<< /CIDSystemInfo << /Ordering /Japan1"
       " >> >>] >>",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestPdf pdf;
    QPDFObjectHandle page = pdf.add_page("BT /F2 10 Tf 72 720 Td (A) Tj ET");
    // The parsed dictionary is direct, so the check must read fonts held inline in the resources,
    // not only indirect ones.
    GlyphCodeFont::add_to_page(page, "/F2", QPDFObjectHandle::parse(c.font));
    EXPECT_EQ(has_undecodable_font(pdf.qpdf()), c.expected);
  }
}

}  // namespace
}  // namespace tallyvale
