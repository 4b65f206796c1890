// Tests for line assembly: rows from positions, cells from gaps, bottom-up pages, page counts,
// and which lines are page furniture (phrases, repeated headers and footers) and which are not.
#include "tallyvale/line_assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "span_builder.h"

namespace tallyvale {
namespace {

using testing::Cell;
using testing::SpanBuilder;

// These feed the non-finite positions and sizes used by the hostile-input and box tests.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A width of -1, and any width that is not positive, is treated by the cases below as missing, so
// the width is estimated from the text. Note that the PageSpan field order is page, x, y, width,
// height.
PageSpan span_at(double x, double y, std::string text, double height = 10, double width = -1,
                 uint32_t page = 1) {
  return PageSpan{page, x, y, width, height, std::move(text)};
}

// One entry per line, "page:line text", with a leading "~" on noise lines.
std::vector<std::string> describe(const LineSet& set) {
  std::vector<std::string> out;
  for (const StatementLine& line : set.lines) {
    out.push_back((line.is_noise ? "~" : "") + std::to_string(line.page) + ":" +
                  std::to_string(line.line_index) + " " + line.text);
  }
  return out;
}

// A cell without its box, for tests of how spans merge.
struct CellShape {
  std::string text;
  double x = 0;
  double x_end = 0;
  double y = 0;
  double height = 0;

  // The defaulted comparison checks all five fields exactly, so the expected doubles in the cases
  // must match exactly too.
  bool operator==(const CellShape&) const = default;
};

std::vector<CellShape> shapes(const std::vector<LineCell>& cells) {
  std::vector<CellShape> out;
  for (const LineCell& cell : cells)
    out.push_back({cell.text, cell.x, cell.x_end, cell.y, cell.height});
  return out;
}

std::vector<std::string> line_texts(const LineSet& set) {
  std::vector<std::string> out;
  for (const StatementLine& line : set.lines)
    out.push_back(line.text);
  return out;
}

TEST(AssembleLines, NothingToAssemble) {
  struct Case {
    std::string_view name;
    std::vector<PageSpan> spans;
  };
  // Text made only of spaces, a no-break space or a tab counts as blank. Even though one blank
  // span sits on page 2, page_count stays 0.
  const Case cases[] = {
      {"no spans", {}},
      {"only blank texts",
       {span_at(10, 10, ""), span_at(10, 30, "   "), span_at(10, 50, "\xC2\xA0\t", 10, 5, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineSet set = assemble_lines(c.spans);
    EXPECT_TRUE(set.lines.empty());
    EXPECT_EQ(set.page_count, 0u);
    EXPECT_EQ(set.filtered_noise_lines, 0u);
  }
}

TEST(AssembleLines, RowsFollowTheMedianHeightTolerance) {
  struct Case {
    std::string_view name;
    std::vector<PageSpan> spans;
    std::vector<std::string> lines;
  };
  // The row tolerance is 0.45 times the median span height, clamped to the range 2.5 to 6.5 and
  // inclusive at both ends. For height 10 it is 4.5, so 3 apart joins and 5 apart splits. For
  // height 2 the product 0.9 rises to 2.5, and for height 20 the product 9 falls to 6.5.
  const Case cases[] = {
      {"height 10, 3 apart", {span_at(50, 100, "A"), span_at(200, 103, "B")}, {"A B"}},
      {"height 10, 5 apart", {span_at(50, 100, "A"), span_at(200, 105, "B")}, {"A", "B"}},
      {"height 2 clamps to 2.5, within",
       {span_at(50, 100, "A", 2), span_at(200, 102.5, "B", 2)},
       {"A B"}},
      {"height 2 clamps to 2.5, beyond",
       {span_at(50, 100, "A", 2), span_at(200, 102.6, "B", 2)},
       {"A", "B"}},
      {"height 20 clamps to 6.5, within",
       {span_at(50, 100, "A", 20), span_at(200, 106.5, "B", 20)},
       {"A B"}},
      {"height 20 clamps to 6.5, beyond",
       {span_at(50, 100, "A", 20), span_at(200, 106.6, "B", 20)},
       {"A", "B"}},
      // Heights 4 and 12: the upper middle value 12 gives 5.4; the lower one would give 2.5.
      {"even count takes the upper middle",
       {span_at(50, 100, "A", 4), span_at(200, 105, "B", 12)},
       {"A B"}},
      {"missing and NaN heights count as 10",
       {span_at(50, 100, "A", 0), span_at(200, 104, "B", kNaN), span_at(300, 104, "C", -3)},
       {"A B C"}},
      // The row keeps the y of its first span, so a slow drift does not chain rows together.
      {"rows compare with their first span",
       {span_at(50, 100, "A"), span_at(200, 104, "B"), span_at(300, 108, "C")},
       {"A B", "C"}},
      {"input order does not matter",
       {span_at(300, 200, "Z"), span_at(200, 100, "B"), span_at(50, 200, "Y"),
        span_at(50, 101, "A")},
       {"A B", "Y Z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Spans are ordered by y and then by x before rows are formed, which is why a shuffled input
    // gives the same lines.
    EXPECT_EQ(line_texts(assemble_lines(c.spans)), c.lines);
  }
}

TEST(AssembleLines, LinesCarryPositionPageAndNumber) {
  const LineSet set = assemble_lines(
      {span_at(50, 120, "second", 10, -1, 2), span_at(50, 104, "first", 10, -1, 2),
       span_at(90, 101, "first too", 10, -1, 2), span_at(50, 900, "far down", 10, -1, 2)});
  // The spans are grouped in y order: 101 and 104 form the first line and 120 the second, since 19
  // apart exceeds 4.5. The span at 900 stands alone. line_index counts from 1 within each page.
  ASSERT_EQ(set.lines.size(), 3u);
  EXPECT_EQ(set.lines[0].text, "first first too");
  EXPECT_EQ(set.lines[0].y, 101);  // the first span in y order
  EXPECT_EQ(set.lines[0].line_index, 1u);
  EXPECT_EQ(set.lines[2].line_index, 3u);
  for (const StatementLine& line : set.lines) {
    EXPECT_EQ(line.page, 2u);
    EXPECT_EQ(line.page_height, 900);  // the lowest span when it lies below 792
  }
}

TEST(AssembleLines, CellsMergeAcrossSmallGaps) {
  struct Case {
    std::string_view name;
    std::vector<PageSpan> spans;
    std::vector<CellShape> cells;
  };
  // Spans merge into one cell when the gap is below 0.85 times the height, clamped to 6 to 12.
  // That gives 8.5 for height 10, 6 for height 2 and 12 for height 20. A gap equal to the limit
  // splits. A merged cell runs from its first x to the farthest right edge of its spans, for
  // example 73 + 25 = 98.
  const Case cases[] = {
      {"gap 3 is below 8.5",
       {span_at(50, 100, "ACH", 10, 20), span_at(73, 100, "DEBIT", 10, 25)},
       {{"ACH DEBIT", 50, 98, 100, 10}}},
      {"gap 20 opens a cell",
       {span_at(50, 100, "ACH", 10, 20), span_at(90, 100, "DEBIT", 10, 25)},
       {{"ACH", 50, 70, 100, 10}, {"DEBIT", 90, 115, 100, 10}}},
      {"missing width is estimated from the text",
       {span_at(100, 100, "Total", 10, -1)},
       {{"Total", 100, 127.5, 100, 10}}},
      {"a narrow width gives way to the text estimate",
       {span_at(0, 100, "Withdrawals", 10, 10)},
       {{"Withdrawals", 0, 49.5, 100, 10}}},
      {"padding does not count towards the edge",
       {span_at(0, 100, "  AB  ", 10, 0)},
       {{"AB", 0, 9, 100, 10}}},
      {"an overlapping span keeps the farther edge",
       {span_at(0, 100, "Big", 10, 100), span_at(10, 100, "in", 10, 5)},
       {{"Big in", 0, 100, 100, 10}}},
      {"small text still merges below a gap of 6",
       {span_at(0, 100, "A", 2, 10), span_at(15.9, 100, "B", 2, 10)},
       {{"A B", 0, 25.9, 100, 2}}},
      {"small text splits at a gap of 6",
       {span_at(0, 100, "A", 2, 10), span_at(16, 100, "B", 2, 10)},
       {{"A", 0, 10, 100, 2}, {"B", 16, 26, 100, 2}}},
      {"large text merges below a gap of 12",
       {span_at(0, 100, "A", 20, 10), span_at(21.9, 100, "B", 20, 10)},
       {{"A B", 0, 31.9, 100, 20}}},
      {"large text splits at a gap of 12",
       {span_at(0, 100, "A", 20, 10), span_at(22, 100, "B", 20, 10)},
       {{"A", 0, 10, 100, 20}, {"B", 22, 32, 100, 20}}},
      {"cells run left to right and keep their own y",
       {span_at(300, 102, "16,084.95", 10, 45), span_at(50, 100, "01/10", 10, 25)},
       {{"01/10", 50, 75, 100, 10}, {"16,084.95", 300, 345, 102, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineSet set = assemble_lines(c.spans);
    ASSERT_EQ(set.lines.size(), 1u);
    EXPECT_EQ(shapes(set.lines[0].cells), c.cells);
  }
}

TEST(AssembleLines, LineTextJoinsCellsWithOneSpace) {
  const LineSet set =
      assemble_lines({span_at(50, 100, " 01/10 ", 10, 25), span_at(90, 100, "ACH\tDEBIT", 10, 45),
                      span_at(300, 100, "26.52", 10, 25)});
  ASSERT_EQ(set.lines.size(), 1u);
  EXPECT_EQ(set.lines[0].text, "01/10 ACH\tDEBIT 26.52");
}

TEST(AssembleLines, CellsKeepTheBoxTheirGlyphsWerePrintedIn) {
  struct Case {
    std::string_view name;
    std::vector<PageSpan> spans;
    SpanAnchor anchor;
    std::vector<std::vector<SourceBox>> boxes;  // per line, per cell
  };
  // In baseline mode a box runs from y minus the height to y plus a quarter of it, for example 90
  // to 102.5 for y 100 and height 10. Merged spans take the union of their boxes: "ACH" gives 90
  // to 102.5, "DEBIT" at 101 with height 12 gives 89 to 104, and the union is {50, 89, 98, 104}. A
  // turned-over page keeps the original coordinates in its boxes.
  const Case cases[] = {
      {"a baseline span reaches its height up and a quarter of it down",
       {span_at(50, 100, "Total", 10, 30)},
       SpanAnchor::kBaseline,
       {{{50, 90, 80, 102.5}}}},
      {"a top-anchored span reaches its height down",
       {span_at(50, 100, "Total", 10, 30)},
       SpanAnchor::kTop,
       {{{50, 100, 80, 110}}}},
      {"merged spans give the box holding them all",
       {span_at(50, 100, "ACH", 10, 20), span_at(73, 101, "DEBIT", 12, 25)},
       SpanAnchor::kBaseline,
       {{{50, 89, 98, 104}}}},
      {"a missing width is the estimate of the text",
       {span_at(100, 100, "Total", 10, -1)},
       SpanAnchor::kTop,
       {{{100, 100, 127.5, 110}}}},
      {"a missing height is the default height",
       {span_at(100, 100, "Total", 0, 20)},
       SpanAnchor::kTop,
       {{{100, 100, 120, 110}}}},
      {"each cell has its own box",
       {span_at(50, 100, "01/10", 10, 25), span_at(300, 102, "16,084.95", 10, 45)},
       SpanAnchor::kBaseline,
       {{{50, 90, 75, 102.5}, {300, 92, 345, 104.5}}}},
      {"a page turned over for reading keeps the boxes of its spans",
       {span_at(50, 740, "Monthly Statement", 10, 85), span_at(50, 30, "Page 1 of 2", 10, 55)},
       SpanAnchor::kBaseline,
       {{{50, 730, 135, 742.5}}, {{50, 20, 105, 32.5}}}},
      {"a span at no finite place gives no box",
       {span_at(kNaN, 100, "Total", 10, 30)},
       SpanAnchor::kBaseline,
       {{SourceBox{}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The other tests call assemble_lines without orientation or anchor. Their boxes, as in
    // LineAndWordBoxes, follow the baseline rule.
    const LineSet set = assemble_lines(c.spans, Orientation::kCorrect, c.anchor);
    std::vector<std::vector<SourceBox>> boxes;
    for (const StatementLine& line : set.lines) {
      boxes.emplace_back();
      for (const LineCell& cell : line.cells)
        boxes.back().push_back(cell.box);
    }
    EXPECT_EQ(boxes, c.boxes);
  }
}

TEST(AssembleLines, LineAndWordBoxes) {
  const LineSet set = assemble_lines(
      {span_at(50, 100, "01/10 ACH DEBIT", 10, 75), span_at(300, 98, "26.52", 12, 25)});
  ASSERT_EQ(set.lines.size(), 1u);
  const StatementLine& line = set.lines[0];
  ASSERT_EQ(line.cells.size(), 2u);
  // The line box is the union of its cell boxes. The top is 86 from the second cell (98 − 12), and
  // the bottom is 102.5 from the first cell, which is lower than the second cell's 101.
  EXPECT_EQ(line_box(line), (SourceBox{50, 86, 325, 102.5}));

  const LineCell& words = line.cells[0];
  const std::string_view text = words.text;
  struct Case {
    std::string_view name;
    SourceBox box;
    SourceBox expected;
  };
  // Fifteen characters over a width of 75 give 5 points each, so offset 10 with length 5 spans 100
  // to 125. A string_view is located by its address in the cell text, not by its content, so an
  // equal "ACH" stored elsewhere falls back to the whole cell box.
  const Case cases[] = {
      {"the first word", word_box(words, 0, 5), {50, 90, 75, 102.5}},
      {"a word by position", word_box(words, 10, 5), {100, 90, 125, 102.5}},
      {"a view into the text", word_box(words, text.substr(6, 3)), {80, 90, 95, 102.5}},
      {"a length past the end stops at the end", word_box(words, 10, 50), {100, 90, 125, 102.5}},
      {"a text elsewhere gives the cell", word_box(words, std::string_view("ACH")), words.box},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.box, c.expected);
  }
  // A line with no cells gives an empty box.
  EXPECT_EQ(line_box(StatementLine{}), SourceBox{});
}

TEST(AssembleLines, BottomUpPagesAreTurnedOver) {
  struct Case {
    std::string_view name;
    std::vector<PageSpan> spans;
    std::vector<std::string> lines;
    double first_y;
  };
  // These spans use y that grows upward. When a footer-like line such as "Page N of M" or "Member
  // FDIC" lies more than 40 below the topmost line, y is flipped to page height minus y: 792 − 740
  // gives the 52 seen on the first line. A difference of exactly 40, a missing footer, or "Pages"
  // all leave the order as given.
  const Case cases[] = {
      {"header below footer by more than 40",
       {span_at(50, 740, "Monthly Statement"), span_at(50, 400, "content"),
        span_at(50, 30, "Page 1 of 2")},
       {"Monthly Statement", "content", "Page 1 of 2"},
       52},
      {"member fdic counts as a footer",
       {span_at(50, 740, "Account Summary"), span_at(50, 12, "Member FDIC")},
       {"Account Summary", "Member FDIC"},
       52},
      {"a difference of exactly 40 keeps the page",
       {span_at(50, 70, "Monthly Statement"), span_at(50, 30, "Page 1 of 2")},
       {"Page 1 of 2", "Monthly Statement"},
       30},
      {"no footer keeps the page",
       {span_at(50, 740, "Monthly Statement"), span_at(50, 400, "content")},
       {"content", "Monthly Statement"},
       400},
      {"\"Pages\" is no footer",
       {span_at(50, 740, "Monthly Statement"), span_at(50, 30, "Pages of history")},
       {"Pages of history", "Monthly Statement"},
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineSet set = assemble_lines(c.spans);
    EXPECT_EQ(line_texts(set), c.lines);
    // The assertion stops the index below from reading an empty vector if the texts already
    // failed.
    ASSERT_FALSE(set.lines.empty());
    EXPECT_EQ(set.lines[0].y, c.first_y);
  }
}

TEST(AssembleLines, PageCountCoversTheHighestPage) {
  struct Case {
    std::string_view name;
    std::vector<uint32_t> pages;
    uint32_t page_count;
  };
  // page_count is the highest page number, with page 0 counted as 1. The maximum uint32 value
  // comes back unchanged.
  const Case cases[] = {
      {"pages 1 and 3", {3, 1}, 3},
      {"page 5 only", {5}, 5},
      {"page 0 only", {0}, 1},
      {"the highest page number", {4294967295u, 1}, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PageSpan> spans;
    for (uint32_t page : c.pages)
      spans.push_back(span_at(50, 400, "on page " + std::to_string(page), 10, -1, page));
    const LineSet set = assemble_lines(spans);
    EXPECT_EQ(set.page_count, c.page_count);
    // Pages come out in ascending order whatever the input order.
    ASSERT_EQ(set.lines.size(), c.pages.size());
    for (std::size_t i = 1; i < set.lines.size(); ++i)
      EXPECT_LT(set.lines[i - 1].page, set.lines[i].page);
  }
}

TEST(AssembleLines, PhraseNoiseOnAnyPage) {
  struct Case {
    std::string_view text;
    bool noise;
  };
  // Page phrases match anywhere in the line and ignore case, but "Page" needs "N of M" or "N/M"
  // after it. The "continued" phrases count only at the start of a line. "Member FDIC" and the
  // other notices match even after other text.
  const Case cases[] = {
      {"Page 1 of 3", true},
      {"PAGE 2/3", true},
      {"See page 4 of the guide", true},
      {"Pages of history", false},
      {"Page", false},
      {"Page 7", false},
      {"Front page news", false},
      {"Continued on next page", true},
      {"Continued from previous page", true},
      {"Balance continued on next page", false},
      {"Deposits are insured. Member FDIC", true},
      {"Equal Housing Lender", true},
      {"Please examine this statement at once", true},
      {"Customer Service: 1-800-555-0100", true},
      {"This page intentionally left blank", true},
      {"01/10 ACH DEBIT COMCAST CABLE 26.52", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // In the middle of a one-page statement, so no band rule applies.
    const LineSet set = assemble_lines({span_at(50, 400, std::string(c.text))});
    ASSERT_EQ(set.lines.size(), 1u);
    EXPECT_EQ(set.lines[0].is_noise, c.noise);
    EXPECT_EQ(set.filtered_noise_lines, c.noise ? 1u : 0u);
  }
}

// Three pages with the given top and bottom rows and one content row in the middle of each.
std::vector<PageSpan> three_pages(const std::vector<std::vector<std::string>>& top,
                                  const std::vector<std::vector<std::string>>& bottom) {
  SpanBuilder builder;
  for (uint32_t page = 1; page <= 3; ++page) {
    builder.page(page);
    if (!top.empty()) builder.row_at(60, {{50, top[page - 1][0]}, {400, top[page - 1][1]}});
    builder.row_at(400, {{50, "middle row " + std::to_string(page)}});
    if (!bottom.empty()) {
      builder.row_at(760, {{50, bottom[page - 1][0]}, {400, bottom[page - 1][1]}});
    }
  }
  return builder.spans();
}

TEST(AssembleLines, RepeatedHeadersAndFooters) {
  struct Case {
    std::string_view name;
    std::vector<PageSpan> spans;
    std::vector<std::string> lines;
  };
  // A line in the top or bottom band whose digit-normalised key recurs in the same band on another
  // page is noise. A repeated header is kept on page 1, while a repeated footer is noise on every
  // page. Repeats on a single page, lines in the middle band, and a text that appears once at the
  // top and once at the bottom never count.
  const std::vector<std::string> bank = {"First Example Bank", "Account 1234"};
  const std::vector<std::string> amount_header = {"Balance forward", "1,000.00"};
  const Case cases[] = {
      {"a bank header stays on page 1 only",
       three_pages({bank, bank, bank}, {}),
       {"1:1 First Example Bank Account 1234", "1:2 middle row 1",
        "~2:1 First Example Bank Account 1234", "2:2 middle row 2",
        "~3:1 First Example Bank Account 1234", "3:2 middle row 3"}},
      {"a footer is noise on every page",
       three_pages(
           {},
           {{"Questions?", "Call 555"}, {"Questions?", "Call 556"}, {"Questions?", "Call 557"}}),
       {"1:1 middle row 1", "~1:2 Questions? Call 555", "2:1 middle row 2",
        "~2:2 Questions? Call 556", "3:1 middle row 3", "~3:2 Questions? Call 557"}},
      {"page numbers are noise on every page",
       three_pages({}, {{"Page 1", "of 3"}, {"Page 2", "of 3"}, {"Page 3", "of 3"}}),
       {"1:1 middle row 1", "~1:2 Page 1 of 3", "2:1 middle row 2", "~2:2 Page 2 of 3",
        "3:1 middle row 3", "~3:2 Page 3 of 3"}},
      {"a header with different digits on each page still repeats",
       three_pages({{"Statement", "Page 1"}, {"Statement", "Page 2"}, {"Statement", "Page 3"}}, {}),
       {"1:1 Statement Page 1", "1:2 middle row 1", "~2:1 Statement Page 2", "2:2 middle row 2",
        "~3:1 Statement Page 3", "3:2 middle row 3"}},
      {"a header line with the very same amount on every page repeats",
       three_pages({amount_header, amount_header, amount_header}, {}),
       {"1:1 Balance forward 1,000.00", "1:2 middle row 1", "~2:1 Balance forward 1,000.00",
        "2:2 middle row 2", "~3:1 Balance forward 1,000.00", "3:2 middle row 3"}},
      {"a top line on one page only is content",
       three_pages({{"Deposits", "and additions"}, {"Checks", "paid"}, {"Other", "fees"}}, {}),
       {"1:1 Deposits and additions", "1:2 middle row 1", "2:1 Checks paid", "2:2 middle row 2",
        "3:1 Other fees", "3:2 middle row 3"}},
      {"the same header and footer repeated on one page only",
       SpanBuilder()
           .row_at(40, {{50, "First Example Bank"}})
           .row_at(60, {{50, "First Example Bank"}})
           .row_at(750, {{50, "Questions? Call 555"}})
           .row_at(770, {{50, "Questions? Call 555"}})
           .spans(),
       {"1:1 First Example Bank", "1:2 First Example Bank", "1:3 Questions? Call 555",
        "1:4 Questions? Call 555"}},
      {"a line in the middle band never repeats",
       SpanBuilder()
           .page(1)
           .row_at(400, {{50, "Daily balance summary"}})
           .page(2)
           .row_at(400, {{50, "Daily balance summary"}})
           .spans(),
       {"1:1 Daily balance summary", "2:1 Daily balance summary"}},
      {"top and bottom bands are told apart",
       SpanBuilder()
           .page(1)
           .row_at(60, {{50, "Thank you for banking with us"}})
           .page(2)
           .row_at(770, {{50, "Thank you for banking with us"}})
           .spans(),
       {"1:1 Thank you for banking with us", "2:1 Thank you for banking with us"}},
      // The top band ends at 0.16 of the page height (126.72), the bottom band starts at 0.86
      // (681.12).
      {"band limits",
       SpanBuilder()
           .page(1)
           .row_at(122, {{50, "Top"}})
           .row_at(127.5, {{50, "Not top"}})
           .row_at(676, {{50, "Not bottom"}})
           .row_at(681.5, {{50, "Bottom"}})
           .page(2)
           .row_at(122, {{50, "Top"}})
           .row_at(127.5, {{50, "Not top"}})
           .row_at(676, {{50, "Not bottom"}})
           .row_at(681.5, {{50, "Bottom"}})
           .spans(),
       {"1:1 Top", "1:2 Not top", "1:3 Not bottom", "~1:4 Bottom", "~2:1 Top", "2:2 Not top",
        "2:3 Not bottom", "~2:4 Bottom"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(describe(assemble_lines(c.spans)), c.lines);
  }
}

TEST(AssembleLines, FirstPageHeaderIsKeptUnlessPhraseNoise) {
  // The top lines repeat as a header but also contain "Page N of 3", so the phrase rule marks page
  // 1's copy as well. That gives three headers plus three footers, which is the six counted below.
  const LineSet set = assemble_lines(three_pages(
      {{"Statement", "Page 1 of 3"}, {"Statement", "Page 2 of 3"}, {"Statement", "Page 3 of 3"}},
      {{"Member", "FDIC"}, {"Member", "FDIC"}, {"Member", "FDIC"}}));
  EXPECT_EQ(describe(set),
            (std::vector<std::string>{
                "~1:1 Statement Page 1 of 3", "1:2 middle row 1", "~1:3 Member FDIC",
                "~2:1 Statement Page 2 of 3", "2:2 middle row 2", "~2:3 Member FDIC",
                "~3:1 Statement Page 3 of 3", "3:2 middle row 3", "~3:3 Member FDIC"}));
  EXPECT_EQ(set.filtered_noise_lines, 6u);
}

// Transactions of one shape share a digit-normalised key; they must not vanish as page
// furniture when they happen to sit near the top or bottom of several pages.
TEST(AssembleLines, SimilarTransactionsInTheBandsSurvive) {
  struct Case {
    std::string_view name;
    double y;
  };
  const Case cases[] = {{"top band", 100}, {"bottom band", 720}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // There is no page 1 here, so the repeated bank header is noise even on page 2, the first page
    // present. Only the bank header and the page footers are counted as noise lines.
    const LineSet set = assemble_lines(SpanBuilder()
                                           .page(2)
                                           .row_at(40, {{50, "First Example Bank"}})
                                           .row_at(c.y, {{50, "01/10"},
                                                         {90, "ACH DEBIT COMCAST CABLE 48576"},
                                                         {380, "26.52"},
                                                         {500, "16,084.95"}})
                                           .row_at(770, {{50, "Page 2 of 3"}})
                                           .page(3)
                                           .row_at(40, {{50, "First Example Bank"}})
                                           .row_at(c.y, {{50, "02/10"},
                                                         {90, "ACH DEBIT COMCAST CABLE 48576"},
                                                         {380, "26.52"},
                                                         {500, "15,912.40"}})
                                           .row_at(770, {{50, "Page 3 of 3"}})
                                           .spans());
    EXPECT_EQ(describe(set), (std::vector<std::string>{
                                 "~2:1 First Example Bank",
                                 "2:2 01/10 ACH DEBIT COMCAST CABLE 48576 26.52 16,084.95",
                                 "~2:3 Page 2 of 3",
                                 "~3:1 First Example Bank",
                                 "3:2 02/10 ACH DEBIT COMCAST CABLE 48576 26.52 15,912.40",
                                 "~3:3 Page 3 of 3",
                             }));
    EXPECT_EQ(set.filtered_noise_lines, 4u);
  }
}

// A generated three-page statement, forty rows a page; the monthly debits near the top of
// pages 2 and 3 share their shape and must both reach the row reader.
TEST(AssembleLines, GeneratedStatementKeepsEveryRow) {
  // The balance starts at 2,000,000 cents and stays above 1,600,000 after all 120 debits, so the
  // money lambda only ever sees positive values below a million. One inserted comma is therefore
  // enough.
  SpanBuilder builder(10, 16, 40);
  int64_t balance = 2'000'000;
  int row_number = 0;
  for (uint32_t page = 1; page <= 3; ++page) {
    builder.page(page)
        .row({{50, "First Example Bank Statement"}, {400, "Account 123456789"}})
        .skip(14)
        .row({{50, "Date"},
              {90, "Description"},
              {300, "Withdrawals"},
              {380, "Deposits"},
              {480, "Balance"}});
    for (int i = 0; i < 40; ++i, ++row_number) {
      std::string description = "CARD PURCHASE STORE " + std::to_string(row_number);
      int64_t amount = 1000 + row_number * 37;
      // The first row of pages 2 and 3 carries the same description and amount. These are the rows
      // with a shared shape that must survive near the top band.
      if (page >= 2 && i == 0) {
        description = "ACH DEBIT COMCAST CABLE 48576";
        amount = 2652;
      }
      balance -= amount;
      const std::string date = (page == 3 ? "02/" : "01/") + std::to_string(10 + i % 18);
      // Cents are split into units and a two-digit remainder, so 2652 becomes "26.52" and 1000
      // becomes "10.00".
      auto money = [](int64_t cents) {
        std::string units = std::to_string(cents / 100);
        if (units.size() > 3) units.insert(units.size() - 3, ",");
        const int64_t rest = cents % 100;
        return units + (rest < 10 ? ".0" : ".") + std::to_string(rest);
      };
      builder.row({{50, date}, {90, description}, {300, money(amount)}, {480, money(balance)}});
    }
    builder.row_at(770, {{50, "Page " + std::to_string(page) + " of 3"}});
  }
  const LineSet set = assemble_lines(builder.spans());

  std::vector<std::string> kept_rows;
  std::vector<std::string> noise;
  for (const StatementLine& line : set.lines) {
    if (line.is_noise) {
      noise.push_back(std::to_string(line.page) + " " + line.text);
    } else if (line.cells.size() == 4) {
      kept_rows.push_back(line.text);
    }
  }
  EXPECT_EQ(kept_rows.size(), 120u);
  // Page 1 keeps its bank line and column header as content, and only its page footer is noise
  // through the phrase rule. Pages 2 and 3 lose all three furniture lines each.
  EXPECT_EQ(noise, (std::vector<std::string>{
                       "1 Page 1 of 3",
                       "2 First Example Bank Statement Account 123456789",
                       "2 Date Description Withdrawals Deposits Balance",
                       "2 Page 2 of 3",
                       "3 First Example Bank Statement Account 123456789",
                       "3 Date Description Withdrawals Deposits Balance",
                       "3 Page 3 of 3",
                   }));
  EXPECT_EQ(set.filtered_noise_lines, 7u);
  EXPECT_EQ(set.page_count, 3u);
}

TEST(AssembleLines, HostileInputStillAssembles) {
  struct Case {
    std::string_view name;
    std::vector<PageSpan> spans;
    std::vector<std::string> lines;
  };
  // The infinite-size span still merges with the next one. The negative sizes and the invalid
  // UTF-8 with control bytes pass through into the line text byte for byte.
  const Case cases[] = {
      // Spans without a finite position sort after every other span, one line each.
      {"NaN and infinite positions",
       {span_at(50, kNaN, "nan y"), span_at(50, 300, "b"), span_at(kNaN, 100, "nan x"),
        span_at(50, kInf, "inf y"), span_at(50, 100, "a"), span_at(50, -kInf, "-inf y")},
       {"a nan x", "b", "nan y", "inf y", "-inf y"}},
      {"infinite size", {span_at(0, 100, "huge", kInf, kInf), span_at(40, 100, "x")}, {"huge x"}},
      {"negative sizes", {span_at(0, 100, "A", -5, -5), span_at(100, 100, "B", -5, -5)}, {"A B"}},
      {"invalid UTF-8 and controls",
       {span_at(0, 100, "\xFF\xFE\x01"), span_at(100, 100, "\xE2\x82")},
       {"\xFF\xFE\x01 \xE2\x82"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(line_texts(assemble_lines(c.spans)), c.lines);
  }
}

TEST(AssembleLines, OneHundredThousandSpansOnOneLine) {
  std::vector<PageSpan> spans;
  for (int i = 0; i < 100'000; ++i)
    spans.push_back(span_at(i * 20.0, 100 + (i % 3), "w", 10, 5));
  const LineSet set = assemble_lines(spans);
  ASSERT_EQ(set.lines.size(), 1u);
  EXPECT_EQ(set.lines[0].cells.size(), 100'000u);
}

TEST(NormalizeRepeatKey, DigitsBecomeHashesAndSpaceGoes) {
  struct Case {
    std::string_view text;
    std::string_view key;
  };
  // Each digit becomes "#" and whitespace is removed, including tab and no-break space. ASCII
  // letters are lowercased, but non-ASCII letters such as "Ü" keep their case. Punctuation stays,
  // so "$1,234.56" keeps its "$", "," and ".".
  const Case cases[] = {
      {"Page 2 of 5", "page#of#"},
      {"Page 3 of 5", "page#of#"},
      {"  ACCOUNT\xC2\xA0"
       "1234\t",
       "account####"},
      {"Caf\xC3\xA9 Ü 9", "caf\xC3\xA9Ü#"},
      {"$1,234.56", "$#,###.##"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(normalize_repeat_key(c.text), c.key);
  }
}

}  // namespace
}  // namespace tallyvale
