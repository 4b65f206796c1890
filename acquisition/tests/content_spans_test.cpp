/*
 * Checks append_content_spans, which walks one page's content stream and appends a PageSpan for
 * each string shown inside BT/ET. Each span carries its position measured down from the page top,
 * its font size as height and an estimated width. Cases are grouped by operator family and
 * compared with exact expected spans through run_cases. Further cases show that content which
 * cannot be tokenized adds nothing, and that limits on operands, array items and total spans stop
 * the read with a message naming the limit and the page.
 */
#include "tallyvale/content_spans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "print_span.h"
#include "tallyvale/extraction_limits.h"

namespace tallyvale {
namespace {

// An ASCII span on page 1 of a 792-point page, its width estimated as the extractor does.
PageSpan shown(double x, double y, double size, const std::string& text) {
  // Width is characters × size × 0.52, rounded to hundredths. For example, "Hello" at 9 points
  // gives 5 × 9 × 0.52 = 23.4.
  const double width = std::round(static_cast<double>(text.size()) * size * 0.52 * 100) / 100;
  return PageSpan{.page = 1, .x = x, .y = y, .width = width, .height = size, .text = text};
}

struct Case {
  std::string name;
  std::string content;
  std::vector<PageSpan> expected;
};

// Each case starts from an empty list, page 1, a 792-point page height, and must decode. The spans
// must match exactly, including their order.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.content);
    std::vector<PageSpan> spans;
    EXPECT_TRUE(append_content_spans(c.content, 1, 792, spans));
    EXPECT_EQ(spans, c.expected);
  }
}

TEST(ContentSpans, ShowsTextOnlyInsideTextObjects) {
  // With no Tf the size is 9, and y is 792 minus the baseline, so Td to 720 gives y = 72. ' moves
  // down by the leading, which starts at 12, giving 708 and y = 84; " moves down another 12 to y =
  // 96. After BT resets the position, Td 10 20 gives y = 792 − 20 = 772.
  run_cases({
      {"plain", "BT 72 720 Td (Hello) Tj ET", {shown(72, 72, 9, "Hello")}},
      {"before BT", "(Early) Tj BT 72 720 Td (Hello) Tj ET", {shown(72, 72, 9, "Hello")}},
      {"after ET", "BT 72 720 Td (Hello) Tj ET (Late) Tj", {shown(72, 72, 9, "Hello")}},
      {"quote operators go to the next line",
       "BT 72 720 Td (One) ' 1 2 (Two) \" ET",
       {shown(72, 84, 9, "One"), shown(72, 96, 9, "Two")}},
      {"quote operators need a string", "BT 72 720 Td 5 ' 1 2 /N \" ET", {}},
      {"showing does not move",
       "BT 72 720 Td (A) Tj (B) Tj ET",
       {shown(72, 72, 9, "A"), shown(72, 72, 9, "B")}},
      {"BT resets the position", "BT 72 720 Td ET BT 10 20 Td (X) Tj ET", {shown(10, 772, 9, "X")}},
      {"hex and escapes",
       "BT <FEFF00410042> Tj (a\\)b) Tj ET",
       {shown(0, 792, 9, "AB"), shown(0, 792, 9, "a)b")}},
      {"only spaces", "BT ( ) Tj (\\t) Tj ET", {}},
      {"wrong operand", "BT 72 720 Td 5 Tj /Name TJ ET", {}},
      {"first operand is used", "BT (A) (B) Tj ET", {shown(0, 792, 9, "A")}},
      {"spacing, scaling, rise and outlines do not move the span",
       "BT 3 Tc 1 Tw 120 Tz 4 Ts 1 Tr 72 720 Td (x) Tj ET",
       {shown(72, 72, 9, "x")}},
  });
}

TEST(ContentSpans, FollowsFontSizeAndMatrix) {
  // A negative Tf size or a negative Tm scale still gives a positive height. Tm multiplies the
  // size: 12 × 0.5 = 6 at baseline 700, so y = 92. With cm 2 0 0 2 50 50, Td 10 20 maps to (70,
  // 90), giving y = 702, and the default size 9 doubles to 18. A Tf with one operand is ignored,
  // but a later valid Tf persists across BT and ET.
  run_cases({
      {"Tf", "/F1 12 Tf BT (a) Tj ET", {shown(0, 792, 12, "a")}},
      {"negative Tf", "/F1 -12 Tf BT (a) Tj ET", {shown(0, 792, 12, "a")}},
      {"Tf needs two operands", "12 Tf BT (a) Tj ET", {shown(0, 792, 9, "a")}},
      {"Tf size must be a number", "/F1 /Big Tf BT (a) Tj ET", {shown(0, 792, 9, "a")}},
      {"a scaled Tm scales the size",
       "/F1 12 Tf BT 0.5 0 0 0.5 100 700 Tm (a) Tj ET",
       {shown(100, 92, 6, "a")}},
      {"Tm sizes a font of size 1",
       "/F1 1 Tf BT 10 0 0 10 100 700 Tm (a) Tj ET",
       {shown(100, 92, 10, "a")}},
      {"negative Tm scale",
       "/F1 1 Tf BT -10 0 0 10 100 700 Tm (a) Tj ET",
       {shown(100, 92, 10, "a")}},
      {"Td moves in the scaled text space",
       "/F1 1 Tf BT 10 0 0 10 100 700 Tm 0 -1.5 Td (a) Tj ET",
       {shown(100, 107, 10, "a")}},
      {"cm moves and scales", "2 0 0 2 50 50 cm BT 10 20 Td (x) Tj ET", {shown(70, 702, 18, "x")}},
      {"Q restores the font size",
       "/F1 12 Tf q /F1 20 Tf Q BT (a) Tj ET",
       {shown(0, 792, 12, "a")}},
      {"Tm needs six operands", "BT 72 720 Td 10 0 0 10 100 Tm (a) Tj ET", {shown(72, 72, 9, "a")}},
      {"Tm non-number position",
       "BT 72 720 Td 1 0 0 1 /x 700 Tm (a) Tj ET",
       {shown(72, 92, 9, "a")}},
      {"font size survives ET and BT",
       "BT 14 Tf ET BT /F1 14 Tf ET BT (a) Tj ET",
       {shown(0, 792, 14, "a")}},
  });
}

TEST(ContentSpans, MovesByTdTDAndTStar) {
  // Td moves add up: 720 − 14 = 706, so y = 86 and x = 82. TL 14 makes T* reach 706, also 86,
  // while TL −14 moves up to 734, giving 58. TD 0 −16 moves to 704 and sets the leading to 16, so
  // T* reaches 688 and y = 104. Positions round to hundredths, so 384.125 becomes 384.13 and a
  // 0.004 move vanishes.
  run_cases({
      {"Td adds up", "BT 72 720 Td 10 -14 Td (a) Tj ET", {shown(82, 86, 9, "a")}},
      {"Td non-number counts as 0", "BT 72 720 Td /x 10 Td (a) Tj ET", {shown(72, 62, 9, "a")}},
      {"Td needs two operands", "BT 72 720 Td 10 Td (a) Tj ET", {shown(72, 72, 9, "a")}},
      {"initial leading", "BT 72 720 Td T* (a) Tj ET", {shown(72, 84, 9, "a")}},
      {"TL", "BT 14 TL 72 720 Td T* (a) Tj ET", {shown(72, 86, 9, "a")}},
      {"negative TL keeps its sign", "BT -14 TL 72 720 Td T* (a) Tj ET", {shown(72, 58, 9, "a")}},
      {"TD sets the leading", "BT 72 720 Td 0 -16 TD T* (a) Tj ET", {shown(72, 104, 9, "a")}},
      {"T* keeps x", "BT 72 720 Td 5 0 Td T* (a) Tj ET", {shown(77, 84, 9, "a")}},
      {"rounding", "BT 384.125 0 Td 0 0.004 Td (a) Tj ET", {shown(384.13, 792, 9, "a")}},
  });
}

TEST(ContentSpans, JoinsTJArraysWithSpacesForWideGaps) {
  // A TJ number below −180 (thousandths of a text unit) inserts a space; exactly −180, or any
  // positive kerning, joins the pieces directly. Only the first operand is used, so a dictionary
  // before the array means nothing is shown.
  run_cases({
      {"wide gap", "BT [(A) -200 (B)] TJ ET", {shown(0, 792, 9, "A B")}},
      {"gap of exactly 180", "BT [(A) -180 (B)] TJ ET", {shown(0, 792, 9, "AB")}},
      {"real gap", "BT [(A) -180.5 (B)] TJ ET", {shown(0, 792, 9, "A B")}},
      {"positive numbers", "BT [(A) 500 (B)] TJ ET", {shown(0, 792, 9, "AB")}},
      {"trimmed", "BT [( ) (B)] TJ ET", {shown(0, 792, 9, "B")}},
      {"nested array adds nothing", "BT [(A) [(X) -500] /N (B)] TJ ET", {shown(0, 792, 9, "AB")}},
      {"TJ of a string", "BT (A) TJ ET", {}},
      {"first of two arrays", "BT [(A) (B)] [(C)] TJ ET", {shown(0, 792, 9, "AB")}},
      {"array after a dictionary", "BT << /K [(x)] >> [(C)] TJ ET", {}},
  });
}

TEST(ContentSpans, SkipsInlineImagesAndComplexOperands) {
  // The image bytes contain a NUL and a string-like "(x) Tj)" that would be read as text if the
  // reader did not skip ahead to EI. Passing the length 11 keeps the NUL inside the std::string.
  const std::string image_data("\x00\xFF(x) Tj)\x01\x02\x03", 11);
  run_cases({
      {"inline image data is not read",
       "BT 72 720 Td BI /W 11 /H 1 /BPC 8 /CS /G ID " + image_data + " EI (after) Tj ET",
       {shown(72, 72, 9, "after")}},
      {"dictionary operand",
       "/Span << /ActualText (no) /Nested << /A [1 2] >> >> BDC "
       "BT 72 720 Td (yes) Tj ET EMC",
       {shown(72, 72, 9, "yes")}},
      {"operands do not cross operators", "BT (A) 72 720 Td Tj ET", {}},
      {"comments", "BT % (hidden) Tj\n72 720 Td (Hello) Tj ET", {shown(72, 72, 9, "Hello")}},
      {"empty", "", {}},
  });
}

TEST(ContentSpans, UndecodableContentYieldsNothingAtAll) {
  // Each case shows valid text first and then breaks the syntax. The call must fail and leave only
  // the earlier page's span, so a partly read page contributes nothing.
  const std::string cases[] = {
      "BT 72 720 Td (Hello) Tj ET BT (unterminated Tj ET",
      "BT 72 720 Td (Hello) Tj ET ]",
      "BT 72 720 Td (Hello) Tj ET [(A) (B) TJ",
      "BT 72 720 Td (Hello) Tj ET << /A 1 ]",
      "BT 72 720 Td (Hello) Tj ET BI /W 1 /H 1 ID",
      "BT 72 720 Td (Hello) Tj ET <4G> Tj",
  };
  for (const std::string& content : cases) {
    SCOPED_TRACE(content);
    std::vector<PageSpan> spans = {
        PageSpan{.page = 1, .x = 1, .y = 2, .width = 3, .height = 4, .text = "earlier page"}};
    EXPECT_FALSE(append_content_spans(content, 2, 792, spans));
    EXPECT_EQ(spans.size(), 1u);
  }
}

// `count` operands, each a small number.
std::string numbers(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i)
    out += "0 ";
  return out;
}

// Operands are counted per operation. Exactly kMaxContentOperands operands before re pass, while
// one more fails, as does the same excess left dangling with no operator after it. Array items
// count across all arrays in one operation, except items of a nested array, which are not kept.
// Every failure names page 2 and adds no span.
TEST(ContentSpans, BoundsTheOperandsOfOneOperation) {
  struct BoundCase {
    std::string name;
    std::string content;
    std::string over_limit;  // empty when the content is read
  };
  const std::string too_many_operands =
      "more than " + std::to_string(kMaxContentOperands) + " operands in one operation on page 2";
  const std::string too_many_items = "more than " + std::to_string(kMaxContentArrayItems) +
                                     " array items in one operation on page 2";
  const BoundCase cases[] = {
      {"operands up to the limit", numbers(kMaxContentOperands) + "re BT (a) Tj ET", ""},
      {"one operand more", numbers(kMaxContentOperands + 1) + "re BT (a) Tj ET", too_many_operands},
      {"operands that no operator ends", "BT (a) Tj ET " + numbers(kMaxContentOperands + 1),
       too_many_operands},
      {"array items up to the limit", "BT [" + numbers(kMaxContentArrayItems - 1) + "(a)] TJ ET",
       ""},
      {"one array item more", "BT [" + numbers(kMaxContentArrayItems) + "(a)] TJ ET",
       too_many_items},
      {"items of several arrays add up",
       "BT [" + numbers(kMaxContentArrayItems / 2) + "] [" + numbers(kMaxContentArrayItems / 2) +
           "(a)] TJ ET",
       too_many_items},
      {"nested items are not kept, so they do not count",
       "BT [[" + numbers(kMaxContentArrayItems + 1) + "] (a)] TJ ET", ""},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PageSpan> spans = {
        PageSpan{.page = 1, .x = 1, .y = 2, .width = 3, .height = 4, .text = "earlier page"}};
    std::string over_limit;
    const bool decoded = append_content_spans(c.content, 2, 792, spans, &over_limit);
    EXPECT_EQ(over_limit, c.over_limit);
    EXPECT_EQ(decoded, c.over_limit.empty());
    EXPECT_EQ(spans.size(), c.over_limit.empty() ? 2u : 1u);
  }
}

TEST(ContentSpans, BoundsTheSpansOfTheDocument) {
  // The list starts one span short of the document limit. Page 2 fills it to exactly
  // kMaxDocumentSpans, page 3 fails without adding anything, and a later call without a message
  // pointer still returns false.
  std::vector<PageSpan> spans(kMaxDocumentSpans - 1, PageSpan{.page = 1, .text = "x"});
  std::string over_limit;
  EXPECT_TRUE(append_content_spans("BT (a) Tj ET", 2, 792, spans, &over_limit));
  EXPECT_EQ(over_limit, "");
  EXPECT_FALSE(append_content_spans("BT (b) Tj ET", 3, 792, spans, &over_limit));
  EXPECT_EQ(over_limit, "more than " + std::to_string(kMaxDocumentSpans) + " text spans");
  EXPECT_EQ(spans.size(), kMaxDocumentSpans);
  EXPECT_FALSE(append_content_spans("BT (c) Tj ET", 4, 792, spans));  // without asking why
}

TEST(ContentSpans, NumbersThePageAndMeasuresFromItsTop) {
  std::vector<PageSpan> spans;
  // On a page 842 points tall, baseline 720 gives y = 842 − 720 = 122, and the width is 1 × 9 ×
  // 0.52 = 4.68.
  EXPECT_TRUE(append_content_spans("BT 72 720 Td (a) Tj ET", 3, 842, spans));
  EXPECT_EQ(spans, (std::vector<PageSpan>{
                       {.page = 3, .x = 72, .y = 122, .width = 4.68, .height = 9, .text = "a"}}));
}

}  // namespace
}  // namespace tallyvale
