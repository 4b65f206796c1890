/*
 * Tests `extract_vector_spans` from end to end, plus `page_content` and its `ContentBudget`. Each
 * test builds a PDF with `TestPdf`, writes it into a `ScratchFolder` and reads it back. Spans are
 * compared as "page:text" strings or as whole `PageSpan`s. Covered: page-tree order and numbering,
 * page height taken from the MediaBox (y is height minus baseline), joining a Contents array,
 * stream filters, per-page decoding failures, per-page text state, form XObjects, encryption, load
 * failures and reading glyph codes through fonts. Death tests check each document-wide bound in a
 * child process with limited memory.
 */
#include "tallyvale/vector_spans.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "glyph_code_font.h"
#include "page_content.h"
#include "print_span.h"
#include "scratch.h"
#include "tallyvale/extraction_limits.h"
#include "test_pdf.h"

namespace tallyvale {
namespace {

using testing::GlyphCodeFont;
using testing::ScratchFolder;
using testing::TestPdf;

constexpr std::string_view kHello = "BT 72 720 Td (Hello) Tj ET";

// Writes the PDF to statement.pdf and reads it back. On failure it records a test failure and
// returns an empty extraction, so the caller's own checks still run and report what is missing.
SpanExtraction extract(TestPdf& pdf, const ScratchFolder& scratch,
                       const std::string& user_password = {},
                       const std::string& owner_password = {}) {
  const std::string path = (scratch / "statement.pdf").string();
  pdf.write(path, user_password, owner_password);
  Result<SpanExtraction> result = extract_vector_spans(path);
  if (!result) ADD_FAILURE() << result.error();
  return result ? result.value() : SpanExtraction{};
}

std::vector<std::string> texts(const SpanExtraction& extraction) {
  std::vector<std::string> out;
  for (const PageSpan& span : extraction.spans)
    out.push_back(std::to_string(span.page) + ":" + span.text);
  return out;
}

// The page without Contents adds no span but still counts, so `page_count` is 3 while spans come
// only from pages 1 and 3.
TEST(VectorSpans, ReadsEveryPageInPageTreeOrder) {
  const ScratchFolder scratch;
  TestPdf pdf;
  pdf.add_page("BT 72 720 Td (One) Tj ET");
  pdf.add_page(QPDFObjectHandle::newNull());  // no Contents
  pdf.add_page("BT 72 720 Td (Three) Tj ET");
  const SpanExtraction extraction = extract(pdf, scratch);
  EXPECT_EQ(extraction.page_count, 3u);
  EXPECT_EQ(texts(extraction), (std::vector<std::string>{"1:One", "3:Three"}));
  EXPECT_EQ(extraction.engine, "pdf_vector");
  EXPECT_FALSE(extraction.used_ocr);
  EXPECT_EQ(extraction.vector_span_count, 2u);
  // y = 792 − 720 = 72. Width 14.04 is three characters at 4.68 each, and "Hello" in the JSON test
  // is five at the same width, 23.4.
  EXPECT_EQ(extraction.spans.front(),
            (PageSpan{.page = 1, .x = 72, .y = 72, .width = 14.04, .height = 9, .text = "One"}));
}

TEST(VectorSpans, TakesThePageHeightFromItsOwnMediaBox) {
  struct Case {
    std::string media_box;
    double expected_height;
  };
  // Expected height is top minus bottom, so [0 200 612 1000] gives 800 and the reversed [0 842 612
  // 0] gives 842. A height of 5, a non-number, three entries, a name or no MediaBox all fall back
  // to 792.
  const Case cases[] = {
      {"[0 0 612 792]", 792}, {"[0 0 595 842]", 842},
      {"[0 0 612 5]", 792},   {"[0 200 612 1000]", 800},
      {"[0 842 612 0]", 842}, {"[0 /a 612 842]", 842},
      {"[0 0 612 /a]", 792},  {"[0 0 612]", 792},
      {"/Letter", 792},       {"", 792},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media_box);
    const ScratchFolder scratch;
    TestPdf pdf;
    pdf.add_page(pdf.raw_stream("BT 0 700 Td (a) Tj ET"), c.media_box);
    const SpanExtraction extraction = extract(pdf, scratch);
    ASSERT_EQ(extraction.spans.size(), 1u);
    EXPECT_DOUBLE_EQ(extraction.spans[0].y, c.expected_height - 700);
  }
}

// A page inherits its MediaBox from the page tree, as every viewer draws it (pdf.js in the page
// among them): a page measured against another height would place its text elsewhere.
TEST(VectorSpans, ResolvesAReferencedMediaBoxAndAnInheritedOne) {
  const ScratchFolder scratch;
  TestPdf pdf;
  QPDFObjectHandle referenced = pdf.add_page(pdf.raw_stream("BT 0 700 Td (a) Tj ET"), "");
  referenced.replaceKey("/MediaBox",
                        pdf.qpdf().makeIndirectObject(QPDFObjectHandle::parse("[0 0 595 842]")));
  pdf.add_page(pdf.raw_stream("BT 0 400 Td (b) Tj ET"), "");
  pdf.qpdf().getRoot().getKey("/Pages").replaceKey("/MediaBox",
                                                   QPDFObjectHandle::parse("[0 0 612 500]"));
  const SpanExtraction extraction = extract(pdf, scratch);
  ASSERT_EQ(extraction.spans.size(), 2u);
  // The first page's MediaBox is an indirect object: 842 − 700 = 142.
  EXPECT_DOUBLE_EQ(extraction.spans[0].y, 142);
  // The second page has no MediaBox and takes it from /Pages: 500 − 400 = 100.
  EXPECT_DOUBLE_EQ(extraction.spans[1].y, 100);  // the parent's 500
}

TEST(VectorSpans, ConcatenatesAContentsArrayBeforeDecoding) {
  const ScratchFolder scratch;
  TestPdf pdf;
  QPDFObjectHandle contents = QPDFObjectHandle::newArray();
  // The string operand starts here and ends in the flate stream two items later. The expected
  // "Hello" shows the streams are joined before the content is parsed.
  contents.appendItem(pdf.raw_stream("BT 72 720 Td (Hel"));  // an operand split between streams
  // An indirect integer and a direct string are both skipped; only referenced streams add content.
  contents.appendItem(pdf.qpdf().makeIndirectObject(QPDFObjectHandle::newInteger(5)));
  contents.appendItem(pdf.flate_stream("lo) Tj"));
  contents.appendItem(QPDFObjectHandle::newString("(ignored) Tj"));  // not a reference
  contents.appendItem(pdf.raw_stream(" (World) Tj ET"));
  pdf.add_page(contents);
  EXPECT_EQ(texts(extract(pdf, scratch)), (std::vector<std::string>{"1:Hello", "1:World"}));
}

TEST(VectorSpans, DecodesFiltersAndFallsBackToRawBytes) {
  struct Case {
    std::string name;
    std::function<QPDFObjectHandle(TestPdf&)> contents;
    std::vector<std::string> expected;
  };
  // A FlateDecode label on plain data and an unknown filter both fall back to the stored bytes. A
  // Contents array reached through a reference is followed. A direct string as Contents yields
  // nothing.
  const Case cases[] = {
      {"flate", [](TestPdf& pdf) { return pdf.flate_stream(kHello); }, {"1:Hello"}},
      {"flate label on plain data",
       [](TestPdf& pdf) { return pdf.raw_stream(kHello, "/FlateDecode"); },
       {"1:Hello"}},
      {"unknown filter",
       [](TestPdf& pdf) { return pdf.raw_stream(kHello, "/NoSuchDecode"); },
       {"1:Hello"}},
      {"referenced array",
       [](TestPdf& pdf) {
         QPDFObjectHandle array = QPDFObjectHandle::newArray();
         array.appendItem(pdf.raw_stream(kHello));
         return pdf.qpdf().makeIndirectObject(array);
       },
       {"1:Hello"}},
      {"direct non-stream",
       [](TestPdf&) { return QPDFObjectHandle::newString(std::string(kHello)); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder scratch;
    TestPdf pdf;
    pdf.add_page(c.contents(pdf));
    EXPECT_EQ(texts(extract(pdf, scratch)), c.expected);
  }
}

TEST(VectorSpans, DropsOnlyThePageWhoseContentDoesNotDecode) {
  const ScratchFolder scratch;
  TestPdf pdf;
  pdf.add_page("BT 72 720 Td (One) Tj ET");
  // The unterminated string drops page 2 whole, including "Two" shown before the error. Pages 1
  // and 3 still read.
  pdf.add_page("BT 72 720 Td (Two) Tj ET BT (unterminated Tj ET");
  pdf.add_page("BT 72 720 Td (Three) Tj ET");
  const SpanExtraction extraction = extract(pdf, scratch);
  EXPECT_EQ(extraction.page_count, 3u);
  EXPECT_EQ(texts(extraction), (std::vector<std::string>{"1:One", "3:Three"}));
}

TEST(VectorSpans, StartsEveryPageWithAFreshTextState) {
  const ScratchFolder scratch;
  TestPdf pdf;
  // Page 1 sets size 14 and leading 20 outside BT.
  pdf.add_page("/F1 14 Tf 20 TL BT 72 720 Td (One) Tj ET");
  pdf.add_page("BT 0 100 Td T* (Two) Tj ET");
  const SpanExtraction extraction = extract(pdf, scratch);
  ASSERT_EQ(extraction.spans.size(), 2u);
  // With page 1's leading, T* would put the baseline at 80 and y at 712. The y of 704 and the
  // height of 9 rather than 14 show neither setting reached page 2.
  EXPECT_EQ(extraction.spans[1],
            (PageSpan{.page = 2, .x = 0, .y = 704, .width = 14.04, .height = 9, .text = "Two"}));
}

TEST(VectorSpans, ReadsTheFormsAPageDrawsWhereItDrawsThem) {
  const ScratchFolder scratch;
  TestPdf pdf;
  QPDFObjectHandle form = pdf.raw_stream("BT 72 700 Td (In the form) Tj ET");
  form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 612 792]"));
  // The form is drawn by Do before the page's own text, and its text comes first in the spans.
  QPDFObjectHandle page = pdf.add_page("/Fm1 Do BT 72 720 Td (On the page) Tj ET");
  page.getKey("/Resources").replaceKey("/XObject", QPDFObjectHandle::parse("<< >>"));
  page.getKey("/Resources").getKey("/XObject").replaceKey("/Fm1", form);
  EXPECT_EQ(texts(extract(pdf, scratch)),
            (std::vector<std::string>{"1:In the form", "1:On the page"}));
}

TEST(VectorSpans, OpensFilesEncryptedWithoutAUserPassword) {
  const ScratchFolder scratch;
  TestPdf pdf;
  pdf.add_page(pdf.flate_stream("BT 72 720 Td (Balance) Tj ET"));
  // Only an owner password is set, so the empty user password opens the file.
  EXPECT_EQ(texts(extract(pdf, scratch, "", "owner-secret")),
            (std::vector<std::string>{"1:Balance"}));
}

TEST(VectorSpans, FailsOnlyWhenTheFileDoesNotLoad) {
  const ScratchFolder scratch;
  TestPdf pdf;
  pdf.add_page(pdf.flate_stream(kHello));
  const std::string good = pdf.bytes();
  const std::string encrypted = pdf.bytes("user-secret", "owner-secret");
  std::string damaged = good;
  // Every seventh byte from offset 9 becomes '#', leaving the header intact but the body
  // unreadable.
  for (std::size_t i = 9; i < damaged.size(); i += 7)
    damaged[i] = '#';

  struct Case {
    std::string name;
    std::string content;
  };
  // A CSV, an empty file, half a file, the damaged copy and a file needing a user password must
  // each fail to load.
  const Case cases[] = {
      {"not a PDF", "Date,Description,Amount\n2026-01-02,Coffee,-4.50\n"},
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"damaged", damaged},
      {"encrypted", encrypted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (scratch / (c.name + ".pdf")).string();
    TestPdf::write_file(path, c.content);
    const Result<SpanExtraction> result = extract_vector_spans(path);
    ASSERT_FALSE(result.ok());
    const std::string prefix = "Failed to load PDF '" + path + "': ";
    // `rfind(prefix, 0) == 0` tests that the error starts with the prefix; the next check requires
    // some reason after it.
    EXPECT_EQ(result.error().rfind(prefix, 0), 0u) << result.error();
    EXPECT_GT(result.error().size(), prefix.size()) << "a reason follows";
  }

  const std::string missing = (scratch / "missing.pdf").string();
  EXPECT_EQ(extract_vector_spans(missing).error(),
            "Failed to load PDF '" + missing + "': No such file or directory");
  EXPECT_EQ(extract_vector_spans(scratch.path().string()).error(),
            "Failed to load PDF '" + scratch.path().string() + "': Is a directory");
}

// A page that shows `text` in two-byte codes of a composite font, with or without the map
// from codes to characters.
void add_glyph_code_page(TestPdf& pdf, const GlyphCodeFont& font, std::u16string_view text,
                         bool with_to_unicode) {
  // `font.hex(text)` writes the text as the font's two-byte codes in a hex string.
  QPDFObjectHandle page = pdf.add_page("BT /F2 10 Tf 72 720 Td " + font.hex(text) + " Tj ET");
  GlyphCodeFont::add_to_page(page, "/F2", font.make(pdf.qpdf(), with_to_unicode));
}

// A page that shows `string` in Helvetica whose codes 1, 2 and 3 draw B, a and l.
void add_coded_helvetica_page(TestPdf& pdf, const std::string& string) {
  // The Differences array numbers from 1, so codes 1, 2 and 3 draw /B, /a and /l.
  QPDFObjectHandle page = pdf.add_page("BT /F3 10 Tf 72 720 Td " + string + " Tj ET");
  GlyphCodeFont::add_to_page(
      page, "/F3",
      QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding"
                              " << /Type /Encoding /Differences [1 /B /a /l] >> >>"));
}

TEST(VectorSpans, ReadsGlyphCodesAgainThroughTheFonts) {
  const ScratchFolder scratch;
  TestPdf pdf;
  add_glyph_code_page(pdf, GlyphCodeFont(u"Opening Balance 1,234.56"), u"Opening Balance 1,234.56",
                      true);
  pdf.add_page(QPDFObjectHandle::newNull());
  const SpanExtraction extraction = extract(pdf, scratch);
  // Read through the ToUnicode map, the one string splits at its spaces into three spans.
  EXPECT_EQ(texts(extraction), (std::vector<std::string>{"1:Opening", "1:Balance", "1:1,234.56"}));
  EXPECT_EQ(extraction.spans.front(),
            (PageSpan{.page = 1, .x = 72, .y = 64, .width = 42, .height = 10, .text = "Opening"}));
  // The empty second page still counts.
  EXPECT_EQ(extraction.page_count, 2u);
  EXPECT_EQ(extraction.engine, "pdf_vector");
  EXPECT_FALSE(extraction.used_ocr);
  EXPECT_EQ(extraction.vector_span_count, 3u);
}

TEST(VectorSpans, KeepsTheSecondReadingOnlyWhenItReadsBetter) {
  // Glyph numbers of a subset font: the space first, other glyphs after it, as printers number
  // them, so the codes of letters are printable bytes and the code of the space is not.
  const std::u16string subset_order = u" ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  const std::u16string cyrillic = u"\u041E\u0441\u0442\u0430\u0442\u043E\u043A \u043D\u0430";
  struct Case {
    std::string name;
    std::function<void(TestPdf&)> page;
    std::vector<std::string> expected;
  };
  // The case texts are 20 bytes with 3 unprintable (17/20 = 85%), kept as one span, and 19 bytes
  // with 3 unprintable (16/19 ≈ 84.2%), read again through the font. The second reading also
  // splits at the space. A font with no ToUnicode gives nothing better, so its raw codes 00 01 00
  // 02 stay.
  const Case cases[] = {
      {"readable text is never read again",
       [](TestPdf& pdf) { pdf.add_page("BT 72 720 Td (Opening Balance) Tj ET"); },
       {"1:Opening Balance"}},
      // Codes 1 to 3 draw B, a and l: only a reading that follows the font sees "Balance".
      {"85 percent printable is readable",
       [](TestPdf& pdf) { add_coded_helvetica_page(pdf, "(\\001\\002\\003ance 123456789012)"); },
       {"1:\x01\x02\x03"
        "ance 123456789012"}},
      {"84 percent printable is read again",
       [](TestPdf& pdf) { add_coded_helvetica_page(pdf, "(\\001\\002\\003ance 12345678901)"); },
       {"1:Balance", "1:12345678901"}},
      {"Cyrillic letters beat their own glyph codes",
       [&](TestPdf& pdf) {
         add_glyph_code_page(pdf, GlyphCodeFont(subset_order + cyrillic), cyrillic, true);
       },
       {"1:\u041E\u0441\u0442\u0430\u0442\u043E\u043A", "1:\u043D\u0430"}},
      {"a font without characters keeps its codes",
       [](TestPdf& pdf) { add_glyph_code_page(pdf, GlyphCodeFont(u"AB"), u"AB", false); },
       {std::string("1:\0\x01\0\x02", 6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder scratch;
    TestPdf pdf;
    c.page(pdf);
    EXPECT_EQ(texts(extract(pdf, scratch)), c.expected);
  }
}

// `text` `count` times over.
std::string repeated(std::string_view text, std::size_t count) {
  std::string out;
  out.reserve(text.size() * count);
  for (std::size_t i = 0; i < count; ++i)
    out += text;
  return out;
}

// A page tree that lists one page `count` times, as a file of a few bytes per listing can.
void list_one_page(TestPdf& pdf, std::size_t count) {
  // The same page object is listed `count` times, so the file stays small while the page count
  // grows.
  QPDFObjectHandle page = pdf.add_page("BT 72 720 Td (Hello) Tj ET");
  QPDFObjectHandle kids = QPDFObjectHandle::newArray();
  for (std::size_t i = 0; i < count; ++i)
    kids.appendItem(page);
  QPDFObjectHandle tree = pdf.qpdf().getRoot().getKey("/Pages");
  tree.replaceKey("/Kids", kids);
  // /Count is set to match the listing so the tree is consistent.
  tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(count)));
}

// AddressSanitizer reserves terabytes of address space for its shadow memory at start-up, so a
// sanitized build cannot run under an address-space limit; it still checks every message.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCanLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCanLimitAddressSpace = false;
#else
constexpr bool kCanLimitAddressSpace = true;
#endif
#else
constexpr bool kCanLimitAddressSpace = true;
#endif

// Reads `path` in this process limited to 1 GiB of address space and exits: 0 when the reading
// fails with `expected`, 1 otherwise, saying what came instead on standard error.
[[noreturn]] void read_with_little_memory(const std::string& path, const std::string& expected) {
  if (kCanLimitAddressSpace) {
    // Soft and hard limits are both 1 GiB, so the child cannot raise them again.
    const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
    ::setrlimit(RLIMIT_AS, &limit);
  }
  const Result<SpanExtraction> result = extract_vector_spans(path);
  const std::string outcome = result ? "read without failing" : result.error();
  std::fprintf(stderr, "%s\n", outcome.c_str());
  // `_Exit` ends the child at once with the verdict, running no destructors or exit handlers.
  std::_Exit(outcome == expected ? 0 : 1);
}

// Small files that unpack into more work than any statement, each failing with the bound it
// goes beyond. The reading runs in a child process limited to 1 GiB of address space: running
// out of memory there would show as a crash or as a document without text (which goes on to
// OCR), never as the message.
TEST(VectorSpansBoundsDeathTest, AHostileDocumentFailsWithTheBoundItExceeds) {
  struct Case {
    std::string name;
    std::function<void(TestPdf&)> build;
    std::string reason;
  };
  // Each case is small once compressed but exceeds one bound. Eight million operands arrive before
  // one operator. One array holds eight million items, on page 2 so the message names that page.
  // One page is listed 200,000 times. One stream with a fifth of the span limit plus one is shared
  // by five pages, so together they pass it. Three pages each show a 100 MiB stream three times,
  // 900 MiB in all.
  const Case cases[] = {
      {"operands that never meet an operator",
       [](TestPdf& pdf) { pdf.add_page(pdf.flate_stream(repeated("0 ", 8'000'000) + "Tj")); },
       "more than " + std::to_string(kMaxContentOperands) + " operands in one operation on page 1"},
      {"one array of millions of items",
       [](TestPdf& pdf) {
         pdf.add_page("BT 72 720 Td (Hello) Tj ET");
         pdf.add_page(pdf.flate_stream("BT [" + repeated("0 ", 8'000'000) + "] TJ ET"));
       },
       "more than " + std::to_string(kMaxContentArrayItems) +
           " array items in one operation on page 2"},
      {"one page listed 200,000 times", [](TestPdf& pdf) { list_one_page(pdf, 200'000); },
       "more than " + std::to_string(kMaxPdfPages) + " pages"},
      {"one stream of text shared by five pages",
       [](TestPdf& pdf) {
         QPDFObjectHandle text =
             pdf.flate_stream("BT " + repeated("(x) Tj ", kMaxDocumentSpans / 5 + 1) + "ET");
         for (int page = 0; page < 5; ++page)
           pdf.add_page(text);
       },
       "more than " + std::to_string(kMaxDocumentSpans) + " text spans"},
      // Each page is over its own limit and so gives no spans, but decoding it is work too.
      {"pages that each unpack beyond their limit",
       [](TestPdf& pdf) {
         QPDFObjectHandle blank = pdf.flate_stream(std::string(100 << 20, ' '));
         QPDFObjectHandle contents = QPDFObjectHandle::newArray();
         for (int i = 0; i < 3; ++i)
           contents.appendItem(blank);
         for (int page = 0; page < 3; ++page)
           pdf.add_page(contents);
       },
       "more than " + std::to_string(kMaxDocumentContentBytes >> 20) +
           " MiB of decoded page content"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder scratch;
    const std::string path = (scratch / "hostile.pdf").string();
    {
      TestPdf pdf;
      c.build(pdf);
      pdf.write(path);
    }
    // Checks the file really is under 2 MiB, so the bound, not the input size, is what the case
    // exercises.
    ASSERT_LT(std::filesystem::file_size(path), 2u << 20);
    const std::string expected = "Failed to load PDF '" + path + "': " + c.reason;
    // The empty pattern accepts any standard error output. Only the exit code, 0 for an exact
    // message, decides the result.
    EXPECT_EXIT(read_with_little_memory(path, expected), ::testing::ExitedWithCode(0), "")
        << "expected: " << expected;
  }
}

TEST(VectorSpans, ReadsAPageTreeUpToTheLimit) {
  const ScratchFolder scratch;
  TestPdf pdf;
  // Exactly `kMaxPdfPages` listings must read. The last span's page number shows each listing is
  // numbered by its position even though all are one object.
  list_one_page(pdf, kMaxPdfPages);
  const SpanExtraction extraction = extract(pdf, scratch);
  EXPECT_EQ(extraction.page_count, kMaxPdfPages);
  EXPECT_EQ(extraction.spans.size(), kMaxPdfPages);
  EXPECT_EQ(extraction.spans.back().page, kMaxPdfPages);
}

TEST(PageContent, TakesWhatItDecodesFromTheDocumentsBudget) {
  TestPdf pdf;
  QPDFObjectHandle page = pdf.add_page(pdf.flate_stream(std::string(4096, ' ')));
  ContentBudget budget(10000);
  // 4096 decoded bytes fit both limits and leave 5904 in the budget.
  EXPECT_EQ(page_content(page, 4096, &budget), std::string(4096, ' '));
  EXPECT_EQ(page_content(page, 4095, &budget), std::nullopt);  // over the page's limit
  EXPECT_FALSE(budget.exhausted());
  // 5904 would hold another 4096, so this failure shows the refused read before it still drew on
  // the budget.
  EXPECT_EQ(page_content(page, 4096, &budget), std::nullopt);  // 4096 more do not fit
  EXPECT_TRUE(budget.exhausted());
}

TEST(PageContent, TreatsContentBeyondTheLimitAsUndecodable) {
  TestPdf pdf;
  const std::string content(4096, ' ');
  QPDFObjectHandle flate_page = pdf.add_page(pdf.flate_stream(content));
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  array.appendItem(pdf.raw_stream(content));
  array.appendItem(pdf.raw_stream(content));
  QPDFObjectHandle array_page = pdf.add_page(array);

  EXPECT_EQ(page_content(flate_page, 4096), content);
  EXPECT_EQ(page_content(flate_page, 4095), std::nullopt);
  // The two streams' bytes are joined as they are: 8192 fits, and one byte less is refused.
  EXPECT_EQ(page_content(array_page, 8192), content + content);
  EXPECT_EQ(page_content(array_page, 8191), std::nullopt);
}

}  // namespace
}  // namespace tallyvale
