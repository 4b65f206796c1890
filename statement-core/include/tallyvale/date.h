// Calendar dates as statements print them, year inference for rows without a year,
// and statement periods read from one header line.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tallyvale {

// A real Gregorian date from 1900 to 2100; only make_date creates one.
class CalendarDate {
 public:
  int32_t year() const { return year_; }
  uint32_t month() const { return month_; }
  uint32_t day() const { return day_; }

  auto operator<=>(const CalendarDate&) const = default;

 private:
  friend std::optional<CalendarDate> make_date(int32_t year, uint32_t month, uint32_t day);
  CalendarDate(int32_t year, uint32_t month, uint32_t day)
      : year_(year), month_(month), day_(day) {}

  int32_t year_;
  uint32_t month_;
  uint32_t day_;
};

struct StatementPeriod {
  CalendarDate start;
  CalendarDate end;  // never before start

  bool operator==(const StatementPeriod&) const = default;
};

// Rows without a period fall back to this year: a fixed year, not the current one,
// so a parse gives the same result whenever it runs.
inline constexpr int32_t kDefaultStatementYear = 2026;

std::optional<CalendarDate> make_date(int32_t year, uint32_t month, uint32_t day);

// "Dec", "dec.", "December", "sept" -> 12, 12, 12, 9.
std::optional<uint32_t> month_from_name(std::string_view word);

// Dates that carry their own year: 12/15/2026, 12/15/26, 2026-12-15, Dec 15, 2026.
std::optional<CalendarDate> parse_date(std::string_view text);

// Additionally dates without a year (12/15, Dec 15), whose year comes from infer_year.
std::optional<CalendarDate> parse_row_date(std::string_view text,
                                           const std::optional<StatementPeriod>& period,
                                           int32_t default_year);

// The year of a month inside (or near) a period that may span a year end.
int32_t infer_year(const std::optional<StatementPeriod>& period, uint32_t month,
                   int32_t default_year);

// "Statement Period: 12/01/2026 through 12/31/2026" -> that period.
std::optional<StatementPeriod> find_period_in_line(std::string_view line);

// "YYYY-MM-DD".
std::string format_date(const CalendarDate& date);

}  // namespace tallyvale
