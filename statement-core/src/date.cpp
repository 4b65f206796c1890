// Reads statement dates with and without a year, infers the year of year-less rows
// from the statement period, and finds that period on a header line.
#include "tallyvale/date.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/text.h"

namespace tallyvale {

namespace {

struct MonthName {
  std::string_view name;
  uint32_t month;
};

// Both short and full names map to the month number, plus the extra "sept". Lookup is a linear,
// case-insensitive scan for an exact match.
constexpr std::array<MonthName, 24> kMonthNames = {{
    {"jan", 1},  {"january", 1},  {"feb", 2},    {"february", 2},  {"mar", 3},  {"march", 3},
    {"apr", 4},  {"april", 4},    {"may", 5},    {"jun", 6},       {"june", 6}, {"jul", 7},
    {"july", 7}, {"aug", 8},      {"august", 8}, {"sep", 9},       {"sept", 9}, {"september", 9},
    {"oct", 10}, {"october", 10}, {"nov", 11},   {"november", 11}, {"dec", 12}, {"december", 12},
}};

// Tried in this order; each needs a space on both sides so "12/01-12/31" is not a period.
constexpr std::string_view kPeriodSeparators[] = {
    " through ", " to ", " - ", " \xE2\x80\x93 " /* en dash */, " \xE2\x80\x94 " /* em dash */};

// These inclusive bounds are the only year range make_date accepts.
constexpr int32_t kFirstYear = 1900;
constexpr int32_t kLastYear = 2100;

// Gregorian rule: 2000 is a leap year, 1900 and 2100 are not.
bool is_leap_year(int32_t year) {
  return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// Any month outside 4, 6, 9, 11 and 2 gets 31, including invalid ones, so the month must be
// checked before this is called.
uint32_t days_in_month(int32_t year, uint32_t month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return is_leap_year(year) ? 29 : 28;
    default:
      return 31;
  }
}

// Equal length plus a case-insensitive prefix match amounts to case-insensitive equality.
bool equals_ignore_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && text::starts_with_ignore_case(a, b);
}

// Two-digit years are always this century: statements from the 1900s are not expected.
int32_t widen_year(int32_t year) {
  // "26" becomes 2026. A three-digit year such as 999 passes through unchanged and is then
  // rejected by make_date's range.
  return year < 100 ? year + 2000 : year;
}

// Only the ends are stripped. Inner commas and points, as in "Dec, 15", stay for the token split.
std::string_view strip_commas_and_points(std::string_view s) {
  while (!s.empty() && (s.front() == ',' || s.front() == '.'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ',' || s.back() == '.'))
    s.remove_suffix(1);
  return s;
}

// "Dec 15, 2026" and "Dec,15,2026" alike: commas separate just as white space does.
std::vector<std::string_view> split_words_and_commas(std::string_view s) {
  // Empty pieces from doubled commas such as ",," are dropped so they don't count as tokens.
  std::vector<std::string_view> tokens;
  for (std::string_view word : text::split_whitespace(s)) {
    for (std::string_view piece : text::split(word, ',')) {
      if (!piece.empty()) tokens.push_back(piece);
    }
  }
  return tokens;
}

std::optional<CalendarDate> parse_month_name_date(std::string_view s) {
  const std::vector<std::string_view> tokens = split_words_and_commas(s);
  // The tokens must be exactly month, day, year in that order. "15 Dec 2026" fails because its
  // first token is not a month name.
  if (tokens.size() != 3) return std::nullopt;
  const std::optional<uint32_t> month = month_from_name(tokens[0]);
  const std::optional<uint32_t> day = text::parse_digits<uint32_t>(tokens[1]);
  const std::optional<int32_t> year = text::parse_digits<int32_t>(tokens[2]);
  if (!month || !day || !year) return std::nullopt;
  return make_date(widen_year(*year), *month, *day);
}

// Year-less "12/28" or "1/3": one or two digits on each side of the slash.
std::optional<CalendarDate> parse_numeric_row_date(std::string_view s,
                                                   const std::optional<StatementPeriod>& period,
                                                   int32_t default_year) {
  const std::size_t slash = s.find('/');
  // A missing slash gives npos, which is neither 1 nor 2, so it is rejected here too.
  if (slash != 1 && slash != 2) return std::nullopt;
  // For "12/28", the slash is at index 2 and two characters follow it.
  const std::size_t after = s.size() - slash - 1;
  if (after != 1 && after != 2) return std::nullopt;
  const std::string_view month_text = s.substr(0, slash);
  const std::string_view day_text = s.substr(slash + 1);
  if (!text::all_ascii_digits(month_text) || !text::all_ascii_digits(day_text)) {
    return std::nullopt;
  }
  // The all-digits check above is what these dereferences rely on.
  const uint32_t month = *text::parse_digits<uint32_t>(month_text);
  const uint32_t day = *text::parse_digits<uint32_t>(day_text);
  // make_date still rejects values such as "13/05" or "2/30" after the year is inferred.
  return make_date(infer_year(period, month, default_year), month, day);
}

// Year-less "Dec 30" or "Dec. 30,".
std::optional<CalendarDate> parse_month_name_row_date(std::string_view s,
                                                      const std::optional<StatementPeriod>& period,
                                                      int32_t default_year) {
  const std::vector<std::string_view> tokens = text::split_whitespace(s);
  if (tokens.size() != 2) return std::nullopt;
  const std::optional<uint32_t> month = month_from_name(tokens[0]);
  std::string_view day_text = tokens[1];
  // Trailing commas leave the day, as in "30," → "30". month_from_name drops the point in "Dec.".
  while (day_text.ends_with(','))
    day_text.remove_suffix(1);
  if (!month || day_text.empty() || day_text.size() > 2 || !text::all_ascii_digits(day_text)) {
    return std::nullopt;
  }
  const uint32_t day = *text::parse_digits<uint32_t>(day_text);
  return make_date(infer_year(period, *month, default_year), *month, day);
}

// Joins tokens[first, first + count) with single spaces. Callers keep that range inside the
// vector.
std::string join_with_spaces(const std::vector<std::string_view>& tokens, std::size_t first,
                             std::size_t count) {
  std::string joined;
  for (std::size_t i = first; i < first + count; ++i) {
    if (!joined.empty()) joined += ' ';
    joined += tokens[i];
  }
  return joined;
}

// The start date closes the text before a separator: "12/01/2026" or "December 1, 2026".
std::optional<CalendarDate> date_at_end(std::string_view s) {
  const std::vector<std::string_view> tokens = text::split_whitespace(s);
  if (tokens.empty()) return std::nullopt;
  // A single last token covers numeric dates. The last three tokens cover "December 1, 2026",
  // which parse_date hands to the month-name form.
  if (std::optional<CalendarDate> date = parse_date(tokens.back())) return date;
  if (tokens.size() < 3) return std::nullopt;
  return parse_date(join_with_spaces(tokens, tokens.size() - 3, 3));
}

// The end date opens the text after a separator.
std::optional<CalendarDate> date_at_start(std::string_view s) {
  const std::vector<std::string_view> tokens = text::split_whitespace(s);
  if (tokens.empty()) return std::nullopt;
  // Mirrors date_at_end, but reads the first token, or the first three tokens, after the
  // separator.
  if (std::optional<CalendarDate> date = parse_date(tokens.front())) return date;
  if (tokens.size() < 3) return std::nullopt;
  return parse_date(join_with_spaces(tokens, 0, 3));
}

// Pads on the left up to width. A longer value is written in full, not truncated.
void append_zero_filled(std::string& out, uint32_t value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

// The month is checked before the day because days_in_month gives 31 for any unknown month.
std::optional<CalendarDate> make_date(int32_t year, uint32_t month, uint32_t day) {
  if (year < kFirstYear || year > kLastYear) return std::nullopt;
  if (month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > days_in_month(year, month)) return std::nullopt;
  return CalendarDate(year, month, day);
}

// Trailing points are removed so "Sept." matches "sept".
std::optional<uint32_t> month_from_name(std::string_view word) {
  while (word.ends_with('.'))
    word.remove_suffix(1);
  for (const MonthName& entry : kMonthNames) {
    if (equals_ignore_case(word, entry.name)) return entry.month;
  }
  return std::nullopt;
}

std::optional<CalendarDate> parse_date(std::string_view text) {
  // White space uncovered by stripping the punctuation stays: ". 12/15/2026" is not a date.
  const std::string_view s = strip_commas_and_points(text::trim(text));
  if (s.empty()) return std::nullopt;

  // ISO "2026-12-15": exactly ten characters with dashes at 4 and 7. If any part fails to parse,
  // there is no date.
  if (s.size() == 10 && s[4] == '-' && s[7] == '-') {
    const std::optional<int32_t> year = text::parse_digits<int32_t>(s.substr(0, 4));
    const std::optional<uint32_t> month = text::parse_digits<uint32_t>(s.substr(5, 2));
    const std::optional<uint32_t> day = text::parse_digits<uint32_t>(s.substr(8, 2));
    if (!year || !month || !day) return std::nullopt;
    return make_date(*year, *month, *day);
  }

  // A slash takes precedence over a dash, so "12/01-2026" splits into two parts and falls through
  // to the month-name form.
  char separator = '\0';
  if (s.find('/') != std::string_view::npos) {
    separator = '/';
  } else if (s.find('-') != std::string_view::npos) {
    separator = '-';
  }
  if (separator != '\0') {
    const std::vector<std::string_view> parts = text::split(s, separator);
    if (parts.size() == 3) {
      bool all_digits = true;
      for (std::string_view part : parts) {
        // An empty part such as "12//2026" ends parsing at once, without trying the month-name
        // form.
        if (part.empty()) return std::nullopt;
        all_digits = all_digits && text::all_ascii_digits(part);
      }
      if (all_digits) {
        // A four-digit first part means year/month/day, as in "2026/12/15". Otherwise the order is
        // month/day/year, as in "12/15/26" → 2026-12-15.
        const bool year_first = parts[0].size() == 4;
        const std::string_view year_text = year_first ? parts[0] : parts[2];
        const std::string_view month_text = year_first ? parts[1] : parts[0];
        const std::string_view day_text = year_first ? parts[2] : parts[1];
        const std::optional<int32_t> year = text::parse_digits<int32_t>(year_text);
        const std::optional<uint32_t> month = text::parse_digits<uint32_t>(month_text);
        const std::optional<uint32_t> day = text::parse_digits<uint32_t>(day_text);
        if (!year || !month || !day) return std::nullopt;
        return make_date(year_first ? *year : widen_year(*year), *month, *day);
      }
    }
  }

  // Text with no usable numeric form is tried as "Dec 15, 2026".
  return parse_month_name_date(s);
}

std::optional<CalendarDate> parse_row_date(std::string_view text,
                                           const std::optional<StatementPeriod>& period,
                                           int32_t default_year) {
  // A full date with its own year wins. Year-less forms such as "12/28" fail here (two parts, one
  // token) and are handled below.
  if (std::optional<CalendarDate> date = parse_date(text)) return date;
  const std::string_view s = text::trim(text);
  // Falling through after an impossible "2/30" is harmless: one token never reads as "Dec 30".
  if (std::optional<CalendarDate> date = parse_numeric_row_date(s, period, default_year)) {
    return date;
  }
  return parse_month_name_row_date(s, period, default_year);
}

int32_t infer_year(const std::optional<StatementPeriod>& period, uint32_t month,
                   int32_t default_year) {
  // With no period known, the caller's default year is used as given.
  if (!period) return default_year;
  const CalendarDate& start = period->start;
  const CalendarDate& end = period->end;
  // Period Dec 2025–Jan 2026: a December row gives 2025 here (12 >= 12), and a January row gives
  // 2026 on the next line.
  if (start.year() == end.year() || month >= start.month()) return start.year();
  if (month <= end.month()) return end.year();
  // The month falls in the gap between end and start: take the nearer side, the start on a tie.
  return (month - end.month() < start.month() - month) ? end.year() : start.year();
}

std::optional<StatementPeriod> find_period_in_line(std::string_view line) {
  const std::size_t colon = line.find(':');
  // Text up to the first colon, such as a "Statement Period:" label, is dropped before the search.
  if (colon != std::string_view::npos) line = line.substr(colon + 1);

  // Separators are tried in order. One whose neighbouring text doesn't give two dates is skipped
  // in favour of the next.
  for (std::string_view separator : kPeriodSeparators) {
    const std::size_t at = text::find_ignore_case(line, separator);
    if (at == std::string_view::npos) continue;
    const std::optional<CalendarDate> start = date_at_end(text::trim(line.substr(0, at)));
    if (!start) continue;
    const std::optional<CalendarDate> end =
        date_at_start(text::trim(line.substr(at + separator.size())));
    // A period ending before it starts is rejected, and the search moves on to the next separator.
    if (!end || *end < *start) continue;
    return StatementPeriod{*start, *end};
  }
  return std::nullopt;
}

// Output is always yyyy-mm-dd with zero padding, e.g. 2026-01-05.
std::string format_date(const CalendarDate& date) {
  std::string out;
  out.reserve(10);
  // make_date keeps the year within 1900-2100, so it is never negative.
  append_zero_filled(out, static_cast<uint32_t>(date.year()), 4);
  out += '-';
  append_zero_filled(out, date.month(), 2);
  out += '-';
  append_zero_filled(out, date.day(), 2);
  return out;
}

}  // namespace tallyvale
