// Tests for statement dates: calendar validation, the date readers with and without a
// year, year inference across a year end, and statement periods on header lines.
#include "tallyvale/date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvale {
namespace {

// Show prints this for an empty optional, so refusals compare as text like any date.
constexpr std::string_view kRefused = "refused";

// Dates compare as their text form so a failure prints "2026-12-15" instead of raw bytes.
std::string Show(const std::optional<CalendarDate>& date) {
  return date ? format_date(*date) : std::string(kRefused);
}

// A period prints as its two dates joined by "..", the form the find_period_in_line expectations
// use.
std::string Show(const std::optional<StatementPeriod>& period) {
  return period ? format_date(period->start) + ".." + format_date(period->end)
                : std::string(kRefused);
}

// value() throws on a refused date, so a fixture built with an impossible date fails its test
// instead of carrying a bad value.
CalendarDate Date(int32_t year, uint32_t month, uint32_t day) {
  return make_date(year, month, day).value();
}

StatementPeriod Period(CalendarDate start, CalendarDate end) {
  return {start, end};
}

struct TextCase {
  std::string_view input;
  std::string_view expected;  // "YYYY-MM-DD", or kRefused
};

struct YmdCase {
  int32_t year;
  uint32_t month;
  uint32_t day;
  bool expected;  // accepted
};

// ASSERT_EQ returns from the helper at the first wrong verdict; accepted dates must give back
// exactly the year, month and day passed in.
void ExpectMakeDate(const std::vector<YmdCase>& cases) {
  for (const YmdCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    const std::optional<CalendarDate> date = make_date(c.year, c.month, c.day);
    ASSERT_EQ(date.has_value(), c.expected);
    if (date) {
      EXPECT_EQ(date->year(), c.year);
      EXPECT_EQ(date->month(), c.month);
      EXPECT_EQ(date->day(), c.day);
    }
  }
}

void ExpectParseDate(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
    EXPECT_EQ(Show(parse_date(c.input)), c.expected);
  }
}

// parse_row_date reads dates that may lack a year, taking the missing year from the period when
// there is one and from default_year otherwise.
void ExpectRowDate(const std::optional<StatementPeriod>& period, int32_t default_year,
                   const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
    EXPECT_EQ(Show(parse_row_date(c.input, period, default_year)), c.expected);
  }
}

// Each month's length in a common year is checked, with day zero, day 32, month zero, month 13 and
// the largest uint32_t month all refused.
TEST(MakeDateTest, MonthLengths) {
  ExpectMakeDate({
      {2026, 1, 31, true},   {2026, 3, 31, true},  {2026, 5, 31, true},
      {2026, 7, 31, true},   {2026, 8, 31, true},  {2026, 10, 31, true},
      {2026, 12, 31, true},  {2026, 4, 30, true},  {2026, 4, 31, false},
      {2026, 6, 30, true},   {2026, 6, 31, false}, {2026, 9, 31, false},
      {2026, 11, 31, false}, {2026, 2, 28, true},  {2026, 2, 29, false},
      {2026, 2, 30, false},  {2026, 1, 32, false}, {2026, 1, 0, false},
      {2026, 0, 1, false},   {2026, 13, 1, false}, {2026, 4294967295u, 1, false},
  });
}

TEST(MakeDateTest, LeapYears) {
  ExpectMakeDate({
      {2028, 2, 29, true},   // divisible by 4
      {2027, 2, 29, false},  // not divisible by 4
      {2000, 2, 29, true},   // divisible by 400
      {1900, 2, 29, false},  // century not divisible by 400
      {2100, 2, 29, false},
      {2100, 2, 28, true},
  });
}

// make_date accepts only years 1900 to 2100 inclusive; the bounds and the days just outside them
// are checked.
TEST(MakeDateTest, YearRange) {
  ExpectMakeDate({
      {1900, 1, 1, true},
      {2100, 12, 31, true},
      {1899, 12, 31, false},
      {2101, 1, 1, false},
      {0, 1, 1, false},
      {-2026, 1, 1, false},
  });
}

// Month and day are padded to two digits, so 2026-1-5 prints as 2026-01-05.
TEST(FormatDateTest, ZeroFillsMonthAndDay) {
  EXPECT_EQ(format_date(Date(2026, 1, 5)), "2026-01-05");
  EXPECT_EQ(format_date(Date(1900, 12, 31)), "1900-12-31");
  EXPECT_EQ(format_date(Date(2100, 10, 10)), "2100-10-10");
}

// Full English names and three-letter abbreviations match in any case, as does "sept", after any
// number of trailing points are stripped: "dec.." gives 12 while "decem" gives nullopt.
TEST(MonthFromNameTest, NamesAbbreviationsAndCase) {
  struct Case {
    std::string_view input;
    std::optional<uint32_t> expected;
  };
  const Case cases[] = {
      {"Dec", 12},
      {"dec.", 12},
      {"December", 12},
      {"DECEMBER", 12},
      {"dec..", 12},
      {"jan", 1},
      {"January", 1},
      {"feb", 2},
      {"february", 2},
      {"Mar", 3},
      {"march", 3},
      {"apr", 4},
      {"April", 4},
      {"may", 5},
      {"May.", 5},
      {"jun", 6},
      {"junE", 6},
      {"jul", 7},
      {"July", 7},
      {"aug", 8},
      {"August", 8},
      {"sep", 9},
      {"sept", 9},
      {"SEPT.", 9},
      {"september", 9},
      {"oct", 10},
      {"October", 10},
      {"nov", 11},
      {"November", 11},
      {"", std::nullopt},
      {".", std::nullopt},
      // Only trailing points are removed: no white space, commas or partial names.
      {" dec", std::nullopt},
      {"dec ", std::nullopt},
      {"dec,", std::nullopt},
      {".dec", std::nullopt},
      {"de", std::nullopt},
      {"decem", std::nullopt},
      {"mayo", std::nullopt},
      {"septem", std::nullopt},
      {"12", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
    EXPECT_EQ(month_from_name(c.input), c.expected);
  }
}

// Numeric dates are month-first with the year last, or year-first; slashes and dashes both work,
// parts may be one or two digits, and 13/01/2026 is refused because 13 is read as the month.
TEST(ParseDateTest, NumericForms) {
  ExpectParseDate({
      {"12/15/2026", "2026-12-15"},
      {"12-15-2026", "2026-12-15"},
      {"2026-12-15", "2026-12-15"},
      {"2026/12/15", "2026-12-15"},
      {"1/5/2026", "2026-01-05"},
      {"2026-1-5", "2026-01-05"},
      {"02/29/2028", "2028-02-29"},
      {"02/29/2027", kRefused},
      {"2026-13-01", kRefused},
      {"2026-02-30", kRefused},
      {"13/01/2026", kRefused},  // day-first is not read
      {"1/1/1900", "1900-01-01"},
      {"12/31/2100", "2100-12-31"},
      {"12/31/1899", kRefused},
      {"1/1/2101", kRefused},
  });
}

// A two-digit year is read as 20YY, so 99 gives 2099, while "0026" stays year 26 and falls outside
// 1900 to 2100.
TEST(ParseDateTest, TwoDigitYearsLandInTheTwoThousands) {
  ExpectParseDate({
      {"12/15/26", "2026-12-15"},
      {"12-15-26", "2026-12-15"},
      {"1/5/99", "2099-01-05"},
      {"1/5/00", "2000-01-05"},
      {"Dec 15, 26", "2026-12-15"},
      // A four-character first part is a year as written.
      {"0026/12/15", kRefused},
      {"12/15/100", kRefused},
  });
}

// A named date is month name, day, an optional comma, then a required year; day-first order, extra
// fields and a missing year are refused, and impossible days fall to make_date.
TEST(ParseDateTest, MonthNames) {
  ExpectParseDate({
      {"Dec 15, 2026", "2026-12-15"},
      {"December 15 2026", "2026-12-15"},
      {"Dec. 15, 2026", "2026-12-15"},
      {"dec 15,2026", "2026-12-15"},
      {"Sept 9, 2026", "2026-09-09"},
      {"Feb 29, 2028", "2028-02-29"},
      {"Feb 29, 2027", kRefused},
      {"December 32, 2026", kRefused},
      {"15 Dec 2026", kRefused},
      {"Dec 15", kRefused},
      {"Dec 15, 2026, 10:00", kRefused},
      {"Decem 15, 2026", kRefused},
      // Day and year are plain ASCII digits: no signs, no other scripts.
      {"Dec 15 -26", kRefused},
      {"Dec +15 2026", kRefused},
      {"Dec \xD9\xA1\xD9\xA5 2026", kRefused},  // Arabic-Indic 15
  });
}

// Points and commas around the date are stripped: the named form still reads ", Dec 15 2026"
// although a space is left in front, while the numeric form refuses ". 12/15/2026".
TEST(ParseDateTest, SurroundingWhiteSpaceAndPunctuation) {
  ExpectParseDate({
      {"12/15/2026.", "2026-12-15"},
      {"  2026-12-15  ", "2026-12-15"},
      {"\xC2\xA0"
       "12/15/2026\xC2\xA0",
       "2026-12-15"},  // U+00A0
      {",12/15/2026,", "2026-12-15"},
      {"2026-12-15.,", "2026-12-15"},
      {"Dec\xC2\xA0"
       "15,\xC2\xA0"
       "2026",
       "2026-12-15"},
      {", Dec 15 2026", "2026-12-15"},
      // White space uncovered by removing the punctuation is kept and breaks a numeric date.
      {". 12/15/2026", kRefused},
      {"", kRefused},
      {" \t ", kRefused},
      {".,.", kRefused},
  });
}

// A numeric date needs exactly three non-empty all-digit parts and one kind of separator, so
// packed digits, a time suffix and mixed separators are refused.
TEST(ParseDateTest, MalformedNumericDates) {
  ExpectParseDate({
      {"12/15", kRefused},
      {"12//2026", kRefused},
      {"/12/15/2026", kRefused},
      {"12/15/2026/1", kRefused},
      {"12/1a/2026", kRefused},
      {"2026-12-1a", kRefused},
      {"2026-12-15T00", kRefused},
      {"12/15-2026", kRefused},
      {"99/99/99", kRefused},
      {"20261215", kRefused},
      // Parts too long for 32-bit integers.
      {"12/15/99999999999", kRefused},
      {"12/4294967311/2026", kRefused},  // 2^32 + 15: must not wrap to the 15th
      {"4294967308/15/2026", kRefused},  // 2^32 + 12
  });
}

// With a December-to-January period, a yearless December date takes 2026 and a January date 2027
// through infer_year, while default_year 2027 is not used.
TEST(ParseRowDateTest, PeriodAcrossYearEnd) {
  const StatementPeriod period = Period(Date(2026, 12, 1), Date(2027, 1, 31));
  ExpectRowDate(period, 2027,
                {
                    {"12/28", "2026-12-28"},
                    {"01/03", "2027-01-03"},
                    {"1/3", "2027-01-03"},
                    {"Jan 3", "2027-01-03"},
                    {"Dec 30,", "2026-12-30"},
                    {"Dec. 30", "2026-12-30"},
                    {"  12/28\xC2\xA0", "2026-12-28"},
                    // A date with its own year keeps it.
                    {"12/15/2025", "2025-12-15"},
                    {"Mar 1, 2025", "2025-03-01"},
                });
}

// kDefaultStatementYear gives 2026 here, so 2/29 is refused for that year but read for 2028, and
// calendar checks still apply to inferred years.
TEST(ParseRowDateTest, NoPeriodUsesDefaultYear) {
  ExpectRowDate(std::nullopt, kDefaultStatementYear,
                {
                    {"3/14", "2026-03-14"},
                    {"Mar 14", "2026-03-14"},
                    {"2/30", kRefused},
                    {"2/29", kRefused},
                });
  ExpectRowDate(std::nullopt, 2028, {{"2/29", "2028-02-29"}});
  // An inferred year outside 1900-2100 is refused like any other impossible date.
  ExpectRowDate(std::nullopt, 2101, {{"3/14", kRefused}, {"Mar 14", kRefused}});
}

// Yearless dates allow at most two digits per numeric part or a month name then a day; a trailing
// point after 12/28 is refused here even though "Dec 30," and "Dec. 30" read in the year-end test.
TEST(ParseRowDateTest, RefusedForms) {
  ExpectRowDate(std::nullopt, kDefaultStatementYear,
                {
                    {"123/4", kRefused},
                    {"12/345", kRefused},
                    {"12/", kRefused},
                    {"/12", kRefused},
                    {"1a/3", kRefused},
                    {"12/+5", kRefused},
                    {"13/01", kRefused},
                    {"12/28.", kRefused},
                    {"30 Dec", kRefused},
                    {"Dec 123", kRefused},
                    {"Dec 3a", kRefused},
                    {"Dec -5", kRefused},
                    {"Dec 0", kRefused},
                    {"Dec", kRefused},
                    {"Dec 30 extra", kRefused},
                    {"Paid Dec 30", kRefused},
                    {"", kRefused},
                });
}

// A period within one year always gives that year; otherwise a month at or after the start month
// takes the start year, one at or before the end month takes the end year, and a month between
// them goes to the nearer side.
TEST(InferYearTest, PicksTheYearOfTheNearerPeriodSide) {
  struct Case {
    std::optional<StatementPeriod> period;
    uint32_t month;
    int32_t expected;
  };
  const StatementPeriod same_year = Period(Date(2026, 3, 1), Date(2026, 5, 31));
  const StatementPeriod dec_jan = Period(Date(2026, 12, 1), Date(2027, 1, 31));
  const StatementPeriod nov_feb = Period(Date(2026, 11, 20), Date(2027, 2, 10));
  const StatementPeriod oct_feb = Period(Date(2026, 10, 1), Date(2027, 2, 28));
  // infer_year gets 1999 as its fallback, which only the period-less case returns.
  const Case cases[] = {
      {std::nullopt, 12, 1999},
      // Within one calendar year every month belongs to it, even outside the period.
      {same_year, 12, 2026},
      {same_year, 1, 2026},
      {dec_jan, 12, 2026},
      {dec_jan, 1, 2027},
      {nov_feb, 11, 2026},
      {nov_feb, 12, 2026},
      {nov_feb, 2, 2027},
      {nov_feb, 3, 2027},
      {nov_feb, 10, 2026},
      {nov_feb, 6, 2027},  // 6 - 2 = 4 is smaller than 11 - 6 = 5
      {nov_feb, 7, 2026},  // 7 - 2 = 5 is not smaller than 11 - 7 = 4
      {oct_feb, 6, 2026},  // 4 against 4: a tie goes to the start year
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "period " << Show(c.period) << ", month " << c.month);
    EXPECT_EQ(infer_year(c.period, c.month, 1999), c.expected);
  }
}

// Separators such as to, through, or a spaced hyphen, en dash or em dash match in any case, each
// side must be a full date with year, and trailing text such as "Page 1 of 4" or "(31 days)" is
// tolerated.
TEST(FindPeriodInLineTest, ReadsPeriods) {
  const TextCase cases[] = {
      {"Statement Period: 12/01/2026 through 12/31/2026", "2026-12-01..2026-12-31"},
      {"For the period December 1, 2026 to December 31, 2026", "2026-12-01..2026-12-31"},
      {"Dec 1, 2026 \xE2\x80\x93 Jan 3, 2027", "2026-12-01..2027-01-03"},  // en dash
      {"12/01/2026 \xE2\x80\x94 12/31/2026", "2026-12-01..2026-12-31"},    // em dash
      {"12/01/2026 - 12/31/2026", "2026-12-01..2026-12-31"},
      {"STATEMENT PERIOD: 12/01/2026 THROUGH 12/31/2026", "2026-12-01..2026-12-31"},
      {"12/01/2026 To 12/31/2026 Page 1 of 4", "2026-12-01..2026-12-31"},
      {"12/01/2026 to December 31, 2026 (31 days)", "2026-12-01..2026-12-31"},
      {"12/31/2026 to 01/01/2027", "2026-12-31..2027-01-01"},
      {"12/01/2026 to 12/01/2026", "2026-12-01..2026-12-01"},
      // The first occurrence of a separator is used; a later one is not.
      {"12/01/2026 to 12/15/2026 to 12/31/2026", "2026-12-01..2026-12-15"},
      // When one separator does not give a period, the next one is tried.
      {"Transfers to savings 12/01/2026 - 12/31/2026", "2026-12-01..2026-12-31"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line \"" << c.input << "\"");
    EXPECT_EQ(Show(find_period_in_line(c.input)), c.expected);
  }
}

// The start must not fall after the end, both dates need a year, a hyphen needs spaces around it,
// and a line with only one date gives no period.
TEST(FindPeriodInLineTest, RefusesLinesWithoutAPeriod) {
  const std::string_view lines[] = {
      "12/31/2026 to 12/01/2026",
      "01/01/2027 to 12/31/2026",  // the year is compared first
      "Statement date: 12/31/2026",
      "Ending balance on 12/31/2026",
      "12/01/2026-12/31/2026",
      "12/01/2026 through ",
      "Period: to 12/31/2026",
      "Dec 1 to Dec 31, 2026",
      "",
      // Only the first " to " is tried, and "Sent" is no date.
      "Sent to you 12/01/2026 to 12/31/2026",
      // Everything before the first colon is dropped, the dates with it.
      "12/01/2026 through 12/31/2026 Page: 1",
  };
  for (std::string_view line : lines) {
    SCOPED_TRACE(testing::Message() << "line \"" << line << "\"");
    EXPECT_EQ(Show(find_period_in_line(line)), kRefused);
  }
}

}  // namespace
}  // namespace tallyvale
