// The header pass: every fact is looked for on every line until found, each independently.
#include "tallyvale/header_facts.h"

#include <string>

#include "tallyvale/text.h"
#include "tallyvale/vocabulary.h"

namespace tallyvale {

namespace {

// The account number may be printed in groups ("1234 5678 9012"), so all its digits count.
std::string all_digits_of(std::string_view s) {
  std::string digits;
  for (char c : s) {
    if (text::is_ascii_digit(c)) digits += c;
  }
  return digits;
}

std::optional<ParsedAmount> amount_in_cell(std::string_view cell) {
  if (std::optional<ParsedAmount> whole = parse_amount(cell)) return whole;
  const std::vector<std::string_view> tokens = text::split_whitespace(cell);
  for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
    if (std::optional<ParsedAmount> amount = parse_amount(*it)) return amount;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ParsedAmount> rightmost_amount(const StatementLine& line) {
  for (auto it = line.cells.rbegin(); it != line.cells.rend(); ++it) {
    if (std::optional<ParsedAmount> amount = amount_in_cell(it->text)) return amount;
  }
  return std::nullopt;
}

HeaderFacts extract_header_facts(const std::vector<StatementLine>& lines) {
  HeaderFacts facts;
  bool account_found = false;
  bool label_found = false;
  std::string lower;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const StatementLine& line = lines[index];
    vocabulary::assign_lower(lower, line.text);

    if (!facts.period) facts.period = find_period_in_line(line.text);

    if (!account_found && vocabulary::has_account_number_marker(lower)) {
      const std::string digits = all_digits_of(line.text);
      if (digits.size() >= 4) {
        facts.account_last4 = digits.substr(digits.size() - 4);
        account_found = true;
      }
    }

    if (!label_found && line.page == 1 && index < vocabulary::kAccountLabelLines) {
      if (std::optional<std::string_view> label = vocabulary::account_label_for(lower)) {
        facts.account_label = std::string(*label);
        label_found = true;
      }
    }

    // The last line that names a currency decides.
    if (std::optional<std::string_view> code = vocabulary::currency_for(lower)) {
      facts.currency = std::string(*code);
    }

    if (!facts.beginning_balance_cents && vocabulary::is_beginning_balance_label(lower)) {
      if (std::optional<ParsedAmount> amount = rightmost_amount(line)) {
        facts.beginning_balance_cents = amount->cents;
      }
    }
    if (!facts.ending_balance_cents && vocabulary::is_ending_balance_label(lower)) {
      if (std::optional<ParsedAmount> amount = rightmost_amount(line)) {
        facts.ending_balance_cents = amount->cents;
      }
    }
  }
  if (facts.period) facts.default_year = facts.period->end.year();
  return facts;
}

}  // namespace tallyvale
