// Reads one cell of statement text as a money amount in cents, or refuses it.
// Works on views of the input only, because it runs for every cell of every candidate row.
#include "tallyvale/amount.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "tallyvale/text.h"

namespace tallyvale {

namespace {

constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212
constexpr std::string_view kEnDash = "\xE2\x80\x93";     // U+2013

// Tried in this order and only the first match is cut, so "$" never shadows a code.
constexpr std::string_view kCurrencyPrefixes[] = {
    "USD", "CAD", "GBP", "EUR", "$", "\xE2\x82\xAC" /* € */, "\xC2\xA3" /* £ */};

constexpr int64_t kMaxCents = std::numeric_limits<int64_t>::max();

struct Sign {
  bool marked = false;
  int8_t value = 0;

  // Markers are applied in reading order, so the last one seen decides.
  void mark(int8_t sign) {
    marked = true;
    value = sign;
  }
};

std::string_view drop_front(std::string_view s, std::size_t count) {
  return text::trim(s.substr(count));
}

std::string_view drop_back(std::string_view s, std::size_t count) {
  return text::trim(s.substr(0, s.size() - count));
}

// A leading "+", "-", U+2212 or U+2013; used both before and after the currency prefix.
std::string_view take_leading_sign(std::string_view s, Sign& sign) {
  if (s.starts_with('+')) {
    sign.mark(+1);
    return drop_front(s, 1);
  }
  if (s.starts_with('-')) {
    sign.mark(-1);
    return drop_front(s, 1);
  }
  if (s.size() >= 3 && (s.starts_with(kMinusSign) || s.starts_with(kEnDash))) {
    sign.mark(-1);
    return drop_front(s, 3);
  }
  return s;
}

// A trailing "CR" or "DR"; a word ending in "ACR" is text, not a credit marker.
std::string_view take_suffix_marker(std::string_view s, Sign& sign) {
  if (s.size() < 3) return s;
  if (text::ends_with_ignore_case(s, "CR") && !text::ends_with_ignore_case(s, "ACR")) {
    sign.mark(+1);
    return drop_back(s, 2);
  }
  if (text::ends_with_ignore_case(s, "DR")) {
    sign.mark(-1);
    return drop_back(s, 2);
  }
  return s;
}

std::string_view take_parentheses(std::string_view s, Sign& sign) {
  if (s.size() < 3 || !s.starts_with('(') || !s.ends_with(')')) return s;
  sign.mark(-1);
  return text::trim(s.substr(1, s.size() - 2));
}

std::string_view take_currency_prefix(std::string_view s, bool& currency_seen) {
  for (std::string_view prefix : kCurrencyPrefixes) {
    if (text::starts_with_ignore_case(s, prefix)) {
      currency_seen = true;
      return drop_front(s, prefix.size());
    }
  }
  return s;
}

// Only an ASCII minus or U+2212 closes an amount; a trailing en dash is left in and refused.
std::string_view take_trailing_minus(std::string_view s, Sign& sign) {
  if (s.ends_with('-')) {
    sign.mark(-1);
    return drop_back(s, 1);
  }
  if (s.size() >= 3 && s.ends_with(kMinusSign)) {
    sign.mark(-1);
    return drop_back(s, 3);
  }
  return s;
}

// "1234" or "1,234,567": ungrouped digits, or a 1-3 digit group followed by 3-digit groups.
bool is_valid_units(std::string_view units) {
  if (units.empty()) return false;
  if (units.find(',') == std::string_view::npos) return text::all_ascii_digits(units);
  std::size_t group_end = units.find(',');
  std::string_view group = units.substr(0, group_end);
  if (group.size() > 3 || !text::all_ascii_digits(group)) return false;
  while (group_end != std::string_view::npos) {
    const std::size_t start = group_end + 1;
    group_end = units.find(',', start);
    group =
        units.substr(start, group_end == std::string_view::npos ? group_end : group_end - start);
    if (group.size() != 3 || !text::all_ascii_digits(group)) return false;
  }
  return true;
}

// Units are already validated, so every non-comma character is an ASCII digit.
std::optional<int64_t> to_cents(std::string_view units, int64_t cents) {
  int64_t value = 0;
  for (char c : units) {
    if (c == ',') continue;
    const int64_t digit = c - '0';
    if (value > (kMaxCents - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value > (kMaxCents - cents) / 100) return std::nullopt;
  return value * 100 + cents;
}

}  // namespace

std::optional<ParsedAmount> parse_amount(std::string_view text) {
  std::string_view s = text::trim(text);
  if (s.empty()) return std::nullopt;

  Sign sign;
  bool currency_seen = false;
  s = take_suffix_marker(s, sign);
  s = take_parentheses(s, sign);
  s = take_leading_sign(s, sign);
  s = take_currency_prefix(s, currency_seen);
  if (s.empty()) return std::nullopt;
  s = take_leading_sign(s, sign);
  s = take_trailing_minus(s, sign);
  if (s.empty()) return std::nullopt;

  const std::size_t point = s.find('.');
  std::string_view units = s;
  int64_t cents = 0;
  if (point != std::string_view::npos) {
    const std::string_view cents_text = s.substr(point + 1);
    if (cents_text.find('.') != std::string_view::npos) return std::nullopt;
    if (cents_text.size() != 2 || !text::all_ascii_digits(cents_text)) return std::nullopt;
    units = s.substr(0, point);
    cents = (cents_text[0] - '0') * 10 + (cents_text[1] - '0');
  } else if (!currency_seen) {
    // Without a point or a currency it is a check number, count or account digits.
    return std::nullopt;
  }

  if (!is_valid_units(units)) return std::nullopt;
  const std::optional<int64_t> value = to_cents(units, cents);
  if (!value) return std::nullopt;

  ParsedAmount result;
  result.sign_marked = sign.marked;
  result.sign = sign.value;
  result.cents = (sign.marked && sign.value == -1) ? -*value : *value;
  return result;
}

}  // namespace tallyvale
