#include "tallyvale/number_form.h"

#include "tallyvale/text.h"

namespace tallyvale {

namespace {

// Digits grouped by threes with `group` and two cents after `decimal`, after an optional sign:
// "1.234,56", "-715,64", "12345,00" for group '.' and decimal ','.
bool amount_shaped(std::string_view word, char group, char decimal) {
  if (!word.empty() && (word.front() == '-' || word.front() == '+')) word.remove_prefix(1);
  if (word.size() < 4 || word[word.size() - 3] != decimal) return false;
  if (!text::is_ascii_digit(word[word.size() - 2]) || !text::is_ascii_digit(word.back())) {
    return false;
  }
  const std::string_view whole = word.substr(0, word.size() - 3);
  std::size_t digits = 0;  // in the current group
  std::size_t groups = 0;  // separators seen
  for (char c : whole) {
    if (text::is_ascii_digit(c)) {
      ++digits;
    } else if (c == group && digits > 0 && (groups == 0 ? digits <= 3 : digits == 3)) {
      ++groups;
      digits = 0;
    } else {
      return false;
    }
  }
  return digits > 0 && (groups == 0 || digits == 3);
}

}  // namespace

bool reads_decimal_comma(const std::vector<StatementLine>& lines) {
  std::size_t commas = 0;
  std::size_t points = 0;
  for (const StatementLine& line : lines) {
    for (std::string_view word : text::split_whitespace(line.text)) {
      points += amount_shaped(word, ',', '.') ? 1 : 0;
      commas += amount_shaped(word, '.', ',') ? 1 : 0;
    }
  }
  // A stray reference or a coded line may look like an amount of the other form.
  return commas > 0 && commas >= 4 * points;
}

std::string swap_decimal_marks(std::string_view text) {
  std::string out(text);
  for (std::string_view word : text::split_whitespace(text)) {
    if (!amount_shaped(word, '.', ',') && !amount_shaped(word, ',', '.')) continue;
    const auto at = static_cast<std::size_t>(word.data() - text.data());
    for (std::size_t i = at; i < at + word.size(); ++i) {
      if (out[i] == '.') {
        out[i] = ',';
      } else if (out[i] == ',') {
        out[i] = '.';
      }
    }
  }
  return out;
}

}  // namespace tallyvale
