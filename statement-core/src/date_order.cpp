#include "tallyvale/date_order.h"

#include <optional>

#include "tallyvale/text.h"

namespace tallyvale {

namespace {

// A word shaped as d/m, d/m/y, d-m, d-m-y or d.m.y (one or two digits for the first two parts,
// two or four for the year), with an optional trailing mark ("01/12/21*").
struct DateShape {
  std::size_t first_end = 0;   // one past the first part
  std::size_t second_end = 0;  // one past the second part
  uint32_t first = 0;
  uint32_t second = 0;
};

std::size_t digits_from(std::string_view word, std::size_t at) {
  std::size_t end = at;
  while (end < word.size() && text::is_ascii_digit(word[end]))
    ++end;
  return end - at;
}

uint32_t value_of(std::string_view digits) {
  uint32_t value = 0;
  for (char c : digits)
    value = value * 10 + static_cast<uint32_t>(c - '0');
  return value;
}

std::optional<DateShape> date_shape(std::string_view word) {
  if (word.ends_with('*')) word.remove_suffix(1);
  const std::size_t first = digits_from(word, 0);
  if (first < 1 || first > 2 || first >= word.size()) return std::nullopt;
  const char separator = word[first];
  if (separator != '/' && separator != '-' && separator != '.') return std::nullopt;
  const std::size_t second = digits_from(word, first + 1);
  if (second < 1 || second > 2) return std::nullopt;
  const std::size_t second_end = first + 1 + second;
  if (second_end == word.size()) {
    if (separator == '.') return std::nullopt;  // "4.20" is an amount
  } else {
    if (word[second_end] != separator) return std::nullopt;
    const std::size_t year = digits_from(word, second_end + 1);
    if ((year != 2 && year != 4) || second_end + 1 + year != word.size()) return std::nullopt;
  }
  return DateShape{first, second_end, value_of(word.substr(0, first)),
                   value_of(word.substr(first + 1, second))};
}

}  // namespace

bool reads_day_first(const std::vector<StatementLine>& lines) {
  bool day_first_seen = false;
  for (const StatementLine& line : lines) {
    for (const LineCell& cell : line.cells) {
      const std::vector<std::string_view> words = text::split_whitespace(cell.text);
      if (words.empty()) continue;
      const std::optional<DateShape> shape = date_shape(words.front());
      if (!shape || shape->first == 0 || shape->second == 0) continue;
      if (shape->second > 12) return false;
      day_first_seen = day_first_seen || shape->first > 12;
    }
  }
  return day_first_seen;
}

std::string swap_day_and_month(std::string_view text) {
  std::string out(text);
  for (std::string_view word : text::split_whitespace(text)) {
    const std::optional<DateShape> shape = date_shape(word);
    if (!shape) continue;
    const auto at = static_cast<std::size_t>(word.data() - text.data());
    // "13/7" becomes "7/13": the second part, the separator, then the first part.
    const std::string first(word.substr(0, shape->first_end));
    const std::string second(
        word.substr(shape->first_end + 1, shape->second_end - shape->first_end - 1));
    const std::string swapped = second + word[shape->first_end] + first;
    out.replace(at, swapped.size(), swapped);
  }
  return out;
}

}  // namespace tallyvale
