// The careful reading. Three passes over the assembled lines: the balances by their labels, the
// tables by their header rows, and the records inside each table, where a record opens on a
// dated line and may take its amounts and more of its description from the lines after it.
#include "tallyvale/careful_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/amount.h"
#include "tallyvale/date.h"
#include "tallyvale/date_order.h"
#include "tallyvale/description_fields.h"
#include "tallyvale/export_fields.h"
#include "tallyvale/fitid.h"
#include "tallyvale/header_facts.h"
#include "tallyvale/line_assembly.h"
#include "tallyvale/number_form.h"
#include "tallyvale/parse.h"
#include "tallyvale/profile.h"
#include "tallyvale/reconcile.h"
#include "tallyvale/text.h"
#include "tallyvale/vocabulary.h"

namespace tallyvale {

namespace {

using vocabulary::LayoutRole;

// One word of a line with its horizontal extent, estimated inside its cell.
struct Token {
  std::string_view text;  // a view into `cell->text`
  double x = 0;
  double x_end = 0;
  const LineCell* cell = nullptr;
};

std::vector<Token> tokens_of(const StatementLine& line) {
  std::vector<Token> tokens;
  for (const LineCell& cell : line.cells) {
    const std::string_view text = cell.text;
    const double width = std::max(0.0, cell.x_end - cell.x);
    const double per_byte = text.empty() ? 0 : width / static_cast<double>(text.size());
    for (std::string_view word : text::split_whitespace(text)) {
      const auto offset = static_cast<double>(word.data() - text.data());
      tokens.push_back({word, cell.x + offset * per_byte,
                        cell.x + (offset + static_cast<double>(word.size())) * per_byte, &cell});
    }
  }
  return tokens;
}

// --- Where figures were printed -----------------------------------------------------------------

bool is_placed(const SourceBox& box) {
  return box != SourceBox{};
}

SourceBox token_place(const Token& token) {
  return token.cell ? word_box(*token.cell, token.text) : SourceBox{};
}

// The box of the words [first, last] of a line.
SourceBox tokens_place(const std::vector<Token>& tokens, std::size_t first, std::size_t last) {
  SourceBox box;
  for (std::size_t i = first; i <= last && i < tokens.size(); ++i)
    box = united_box(box, token_place(tokens[i]));
  return box;
}

PrintedSource printed_on(const StatementLine& line, const SourceBox& amount) {
  return PrintedSource{line.page, line_box(line), amount};
}

// A sign or currency printed apart from its number: "- $65.71", "$ 0.00".
bool is_detached_prefix(std::string_view token) {
  static constexpr std::string_view kPrefixes[] = {"-", "+", "$", "-$", "+$", "\xE2\x88\x92"};
  return std::find(std::begin(kPrefixes), std::end(kPrefixes), token) != std::end(kPrefixes);
}

// A currency printed as a word of its own before or after an amount ("\xE2\x82\xB9 1,250.50",
// "6.40 RUB"). A symbol font's rupee sign extracts as "`" or "r", which only ever precede.
bool is_currency_word(std::string_view token, bool before_amount) {
  constexpr std::size_t kLongestCurrency = 8;
  if (token.empty() || token.size() > kLongestCurrency) return false;
  const std::string word = text::to_lower_letters(token);
  if (before_amount && (word == "`" || word == "r")) return true;
  return std::find(std::begin(vocabulary::kCurrencyWords), std::end(vocabulary::kCurrencyWords),
                   word) != std::end(vocabulary::kCurrencyWords);
}

// One word as an amount, in more forms than the standard reading's: a currency joined before
// it ("Rs.1,250.50", "\xE2\x82\xB9""1,250.50", "`1,250.50") and a marker with its dot
// ("998.00Dr.").
std::optional<ParsedAmount> money_word(std::string_view word) {
  // Most words of a page are no amount, and an amount has a digit.
  if (word.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
  if (std::optional<ParsedAmount> amount = parse_amount(word)) return amount;
  if (text::ends_with_ignore_case(word, "dr.") || text::ends_with_ignore_case(word, "cr.")) {
    return parse_amount(word.substr(0, word.size() - 1));
  }
  // A currency joined before the amount: the word starts with no digit.
  if (text::is_ascii_digit(word.front())) return std::nullopt;
  const std::string lower = text::to_lower_letters(word.substr(0, 5));
  for (std::size_t length = std::min<std::size_t>(word.size() - 1, 4); length >= 1; --length) {
    if (!is_currency_word(lower.substr(0, length), true)) continue;
    const std::string_view rest = word.substr(length);
    if (!rest.empty() && (text::is_ascii_digit(rest.front()) || rest.front() == '-')) {
      return parse_amount(rest);
    }
  }
  return std::nullopt;
}

struct Money {
  ParsedAmount value;
  double x = 0;
  double x_end = 0;
  std::size_t first_token = 0;  // where the amount's text starts on the line
  bool by_marker = false;       // signed by "CR" or "DR" rather than by a minus or plus
  std::size_t last_token = 0;   // where it ends, a marker after it included
};

SourceBox money_place(const std::vector<Token>& tokens, const Money& money) {
  return tokens_place(tokens, money.first_token, money.last_token);
}

bool ends_with_marker(std::string_view token) {
  const std::string word = text::to_lower_letters(token);
  return word.ends_with("cr") || word.ends_with("dr") || word.ends_with("cr.") ||
         word.ends_with("dr.");
}

// "CR" or "DR" printed as a word of its own after an amount, or on the line under it.
std::optional<int8_t> credit_debit_marker(std::string_view token) {
  const std::string word = text::to_lower_letters(token);
  if (word == "cr" || word == "cr.") return +1;
  if (word == "dr" || word == "dr.") return -1;
  return std::nullopt;
}

ParsedAmount with_marker(ParsedAmount amount, int8_t sign) {
  const int64_t magnitude = amount.cents < 0 ? -amount.cents : amount.cents;
  return ParsedAmount{sign < 0 ? -magnitude : magnitude, true, sign};
}

// The amount whose text ends at token `end`, with a detached sign or currency before it or a
// detached CR/DR marker after it.
std::optional<Money> money_ending_at(const std::vector<Token>& tokens, std::size_t end) {
  if (const std::optional<int8_t> marker = credit_debit_marker(tokens[end].text);
      marker && end > 0) {
    std::optional<Money> before = money_ending_at(tokens, end - 1);
    if (!before || before->value.sign_marked) return std::nullopt;
    before->value = with_marker(before->value, *marker);
    before->x_end = tokens[end].x_end;
    before->by_marker = true;
    before->last_token = end;
    return before;
  }
  const std::optional<ParsedAmount> alone = money_word(tokens[end].text);
  if (!alone) return std::nullopt;
  Money money{*alone,
              tokens[end].x,
              tokens[end].x_end,
              end,
              alone->sign_marked && ends_with_marker(tokens[end].text),
              end};
  if (end > 0 && is_detached_prefix(tokens[end - 1].text)) {
    const std::string joined = std::string(tokens[end - 1].text) + std::string(tokens[end].text);
    if (const std::optional<ParsedAmount> both = parse_amount(joined)) {
      money = {*both, tokens[end - 1].x, tokens[end].x_end, end - 1, false, end};
    }
  } else if (end > 0 && is_currency_word(tokens[end - 1].text, true) &&
             !(end > 1 && money_word(tokens[end - 2].text))) {
    // "7,58 USD 5,59": a currency after an amount is that amount's, not the next one's.
    money.x = tokens[end - 1].x;
    money.first_token = end - 1;
  }
  return money;
}

// The amounts that end a line, left to right, and where the text before them ends.
struct TrailingMoney {
  std::vector<Money> amounts;
  std::size_t text_end = 0;
};

TrailingMoney trailing_money(const std::vector<Token>& tokens, std::size_t begin) {
  TrailingMoney result;
  std::size_t end = tokens.size();
  while (end > begin) {
    const std::optional<Money> money = money_ending_at(tokens, end - 1);
    if (!money || money->first_token < begin) break;
    result.amounts.insert(result.amounts.begin(), *money);
    end = money->first_token;
  }
  result.text_end = end;
  return result;
}

std::string join_tokens(const std::vector<Token>& tokens, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) {
    if (!out.empty()) out += ' ';
    out += tokens[i].text;
  }
  return out;
}

bool has_money(const StatementLine& line) {
  const std::vector<Token> tokens = tokens_of(line);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (money_word(tokens[i].text)) return true;
  }
  return false;
}

// Header words are compared without the punctuation around them ("Amount($)", "Date:").
std::string header_word(std::string_view token) {
  std::string word;
  for (char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || byte >= 0x80 || c == '\'') {
      word += c;
    } else if (!word.empty()) {
      break;  // "Amount(in Rs.)" names the amount column
    }
  }
  return text::to_lower_letters(word);
}

struct RowDateRead {
  std::string date;  // "YYYY-MM-DD"
  std::string raw;
  std::size_t tokens = 0;    // how many tokens the dates at the line's start took
  bool no_such_day = false;  // printed as a day its month does not have
};

// "02-10", "23-06-2025": two or three groups of digits, the first of one or two; not a year
// first ("2025-06-23") nor a range of numbers.
bool is_hyphenated_day_and_month(std::string_view word) {
  const std::vector<std::string_view> parts = text::split(word, '-');
  if (parts.size() < 2 || parts.size() > 3 || parts[0].size() > 2 || parts[1].size() > 2) {
    return false;
  }
  return std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
    return !part.empty() && text::all_ascii_digits(part);
  });
}

// A row printed with a day its month does not have ("02/29" in a common year, "04/31") is a
// row all the same: dropping it would drop its money. It takes the month's last day.
std::optional<CalendarDate> last_day_instead(std::string_view word,
                                             const std::optional<StatementPeriod>& period,
                                             int32_t default_year) {
  std::string slashed(word);
  std::replace_if(
      slashed.begin(), slashed.end(), [](char c) { return c == '-' || c == '.'; }, '/');
  const std::vector<std::string_view> parts = text::split(slashed, '/');
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  const std::optional<uint32_t> month = text::parse_digits<uint32_t>(parts[0]);
  const std::optional<uint32_t> day = text::parse_digits<uint32_t>(parts[1]);
  if (!month || !day || *month < 1 || *month > 12 || *day < 29 || *day > 31) return std::nullopt;
  for (uint32_t last = *day - 1; last >= 28; --last) {
    std::string fixed = std::to_string(*month) + "/" + std::to_string(last);
    if (parts.size() == 3) fixed += "/" + std::string(parts[2]);
    if (std::optional<CalendarDate> date = parse_row_date(fixed, period, default_year)) {
      return date;
    }
  }
  return std::nullopt;
}

// One or two dates at the start of a line (transaction and posting dates); the first is the
// row's. "Jan 16" is two tokens.
std::optional<RowDateRead> leading_dates(const std::vector<Token>& tokens,
                                         const std::optional<StatementPeriod>& period,
                                         int32_t default_year) {
  std::optional<RowDateRead> read;
  std::size_t at = 0;
  bool no_such_day = false;
  for (int dates = 0; dates < 2 && at < tokens.size(); ++dates) {
    std::optional<CalendarDate> date;
    std::size_t used = 0;
    if (at + 1 < tokens.size()) {
      const std::string two = std::string(tokens[at].text) + " " + std::string(tokens[at + 1].text);
      if (text::parse_digits<uint32_t>(tokens[at + 1].text) && month_from_name(tokens[at].text)) {
        date = parse_row_date(two, period, default_year);
        used = 2;
      } else if (text::parse_digits<uint32_t>(tokens[at].text) &&
                 month_from_name(tokens[at + 1].text)) {
        // "7 May", as British and other statements print it.
        date = parse_row_date(std::string(tokens[at + 1].text) + " " + std::string(tokens[at].text),
                              period, default_year);
        used = 2;
      }
    }
    if (!date && tokens[at].text.find_first_of("/-.") != std::string_view::npos) {
      // Some cards mark the rows dated by posting rather than by sale: "01/12/21*".
      std::string one(tokens[at].text);
      if (one.size() > 1 && one.back() == '*') one.pop_back();
      // Dots between all three parts, as in "18.06.2015", and hyphens between day and month
      // ("02-10", "23-06-2025") separate them as slashes do.
      if (std::count(one.begin(), one.end(), '.') == 2 &&
          one.find_first_of("/-") == std::string::npos) {
        std::replace(one.begin(), one.end(), '.', '/');
      }
      if (is_hyphenated_day_and_month(one)) std::replace(one.begin(), one.end(), '-', '/');
      date = parse_row_date(one, period, default_year);
      used = 1;
      if (!date && !read) {
        date = last_day_instead(one, period, default_year);
        no_such_day = date.has_value();
      }
    }
    if (!date) break;
    if (!read) {
      read = RowDateRead{format_date(*date), join_tokens(tokens, at, at + used), 0, no_such_day};
    }
    at += used;
    read->tokens = at;
  }
  return read;
}

// --- Balances by their labels -----------------------------------------------------------------

// The line's cells [first, end), with their text.
StatementLine cells_between(const StatementLine& line, std::size_t first, std::size_t end) {
  StatementLine part = line;
  part.cells.assign(line.cells.begin() + static_cast<std::ptrdiff_t>(first),
                    line.cells.begin() + static_cast<std::ptrdiff_t>(end));
  part.text.clear();
  for (const LineCell& cell : part.cells) {
    if (!part.text.empty()) part.text += ' ';
    part.text += cell.text;
  }
  return part;
}

StatementLine from_cell(const StatementLine& line, std::size_t first) {
  return cells_between(line, first, line.cells.size());
}

// A figure with the place it was read from.
struct Found {
  int64_t cents = 0;
  PrintedSource source;
};

Found found_on(const StatementLine& line, const std::vector<Token>& tokens, const Money& money) {
  return Found{money.value.cents, printed_on(line, money_place(tokens, money))};
}

// A balance with where it was printed, or how it was derived and from which printed figures.
struct Balance {
  int64_t cents = 0;
  BalanceSource source;
};

Balance printed_balance(const Found& found) {
  Balance balance{found.cents, {}};
  balance.source.printed = found.source;
  return balance;
}

Balance derived_balance(int64_t cents, std::string how, std::vector<PrintedSource> from) {
  Balance balance{cents, {}};
  balance.source.derived = std::move(how);
  balance.source.from = std::move(from);
  return balance;
}

struct Balances {
  std::optional<Balance> opening;
  std::optional<Balance> closing;
  // The closing balance as the summary's printed terms add up to, when it prints them, and
  // where the summary printed the opening balance and those terms.
  std::optional<int64_t> closing_from_terms;
  std::vector<PrintedSource> terms_from;
  // An opening balance printed so that it reads as no amount, taken from the summary instead.
  std::optional<std::string> unreadable_opening;
};

// The text after any leading dates, lower-cased: in-table balance rows print a date first.
std::string undated_lower(const std::vector<Token>& tokens, std::size_t dated_tokens) {
  return text::to_lower_letters(join_tokens(tokens, dated_tokens, tokens.size()));
}

// Words a balance's row may print beside its label: connecting words, punctuation, a currency
// in parentheses, and the words of balance labels ("Opening Balance Brought Forward").
bool is_balance_row_word(std::string_view lower_word) {
  static constexpr std::string_view kConnectors[] = {
      "on", "as", "of", "at", "au", "le", "du", "\xD0\xBD\xD0\xB0" /* на */, ":", "-", "="};
  if (std::find(std::begin(kConnectors), std::end(kConnectors), lower_word) !=
      std::end(kConnectors)) {
    return true;
  }
  if (lower_word.size() > 2 && lower_word.front() == '(' && lower_word.back() == ')') return true;
  for (const std::span<const std::string_view> labels :
       {std::span<const std::string_view>(vocabulary::kOpeningBalanceLabels),
        std::span<const std::string_view>(vocabulary::kClosingBalanceLabels),
        std::span<const std::string_view>(vocabulary::kInterimBalanceLabels)}) {
    for (std::string_view label : labels) {
      for (std::string_view word : text::split_whitespace(label)) {
        if (word == lower_word) return true;
      }
    }
  }
  return false;
}

// Whether the words [label_end, end) after a balance's label say no more than the label: dates,
// connecting words and words of balance labels ("on 7/31", "Brought Forward").
bool says_only_the_label(const std::vector<Token>& tokens, std::size_t label_end, std::size_t end,
                         const std::optional<StatementPeriod>& period, int32_t year) {
  for (std::size_t i = label_end; i < end && i < tokens.size(); ++i) {
    if (!is_balance_row_word(text::to_lower_letters(tokens[i].text)) &&
        !parse_row_date(tokens[i].text, period, year)) {
      return false;
    }
  }
  return true;
}

// Words that name a figure of their own: a balance's label, or the label of a figure that is no
// balance ("Minimum Payment Due"). A value after or under such words is theirs.
bool names_a_figure(std::string_view lower) {
  std::size_t length = 0;
  return vocabulary::is_not_balance_label(lower) ||
         vocabulary::is_opening_balance_label(lower, length) ||
         vocabulary::is_closing_balance_label(lower, length);
}

// Whether the words [begin, end) of a line name a figure of their own.
bool words_name_a_figure(const std::vector<Token>& tokens, std::size_t begin, std::size_t end) {
  return begin < end && names_a_figure(text::to_lower_letters(join_tokens(tokens, begin, end)));
}

// Whether the words [begin, end) between an opening (or closing) balance's label and a value
// name another figure: one that is no balance, or the other balance ("Opening balance Closing
// balance $4,755.46"). More words of its own label ("Opening Balance Brought Forward") do not.
bool words_name_another_figure(const std::vector<Token>& tokens, std::size_t begin, std::size_t end,
                               bool opening) {
  if (begin >= end) return false;
  const std::string lower = text::to_lower_letters(join_tokens(tokens, begin, end));
  std::size_t length = 0;
  return vocabulary::is_not_balance_label(lower) ||
         (opening ? vocabulary::is_closing_balance_label(lower, length)
                  : vocabulary::is_opening_balance_label(lower, length));
}

// What may follow a label whose value is printed elsewhere: punctuation, or the currency in
// parentheses ("Previous Amount Due (Rs.)").
bool is_label_only(std::string_view rest) {
  for (std::string_view word : text::split_whitespace(rest)) {
    const bool currency = word.size() > 2 && word.front() == '(' && word.back() == ')';
    if (word != ":" && word != "=" && word != "total" && !currency) return false;
  }
  return true;
}

// The first amount at or after token `begin`, with a detached sign or currency joined.
std::optional<Money> first_money_from(const std::vector<Token>& tokens, std::size_t begin) {
  for (std::size_t i = begin; i < tokens.size(); ++i) {
    if (i + 1 < tokens.size() && is_detached_prefix(tokens[i].text)) {
      if (std::optional<Money> joined = money_ending_at(tokens, i + 1)) return joined;
    }
    // "Balance as on 16 Apr 2018 :75,222.71" glues the label's colon to its value.
    std::string_view word = tokens[i].text;
    if (word.size() > 1 && word.front() == ':') word.remove_prefix(1);
    if (std::optional<ParsedAmount> amount = money_word(word)) {
      return Money{*amount, tokens[i].x, tokens[i].x_end, i, false, i};
    }
  }
  return std::nullopt;
}

// The amount of a line that holds one amount and nothing else.
std::optional<Found> lone_amount(const StatementLine& line) {
  const std::vector<Token> tokens = tokens_of(line);
  const TrailingMoney all = trailing_money(tokens, 0);
  if (all.text_end != 0 || all.amounts.size() != 1) return std::nullopt;
  return found_on(line, tokens, all.amounts[0]);
}

// Widest distance between a label's centre and the centre of the value printed under it.
constexpr double kValueBelowReach = 80;

// The amount on line `below` nearest under the extent [x, x_end], within reach; an amount after
// words that name a figure of their own ("Minimum Payment Due $25.00") is theirs.
std::optional<Found> amount_under(const StatementLine& below, double x, double x_end) {
  const std::vector<Token> tokens = tokens_of(below);
  std::optional<Money> best;
  double best_distance = std::max(kValueBelowReach, x_end - x);
  std::size_t words_from = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::optional<Money> money = money_ending_at(tokens, i);
    if (!money) continue;
    const bool theirs = words_name_a_figure(tokens, words_from, money->first_token);
    words_from = i + 1;
    if (theirs) continue;
    const double distance = std::abs((money->x + money->x_end) / 2 - (x + x_end) / 2);
    if (distance <= best_distance) {
      best = money;
      best_distance = distance;
    }
  }
  if (!best) return std::nullopt;
  return found_on(below, tokens, *best);
}

// Whether a line prints, over the extent [x, x_end], words that name a figure of their own.
bool names_a_figure_over(const StatementLine& line, double x, double x_end) {
  return std::any_of(line.cells.begin(), line.cells.end(), [&](const LineCell& cell) {
    return cell.x <= x_end && x <= cell.x_end && names_a_figure(text::to_lower_letters(cell.text));
  });
}

// Whether the cell of `line` nearest to an amount printed at [x0, x1] stands over [x, x_end]:
// in a row of labels, a value belongs to the label nearest it.
bool nearest_cell_over(const StatementLine& line, double x0, double x1, double x, double x_end) {
  const LineCell* nearest = nullptr;
  double nearest_distance = 0;
  for (const LineCell& cell : line.cells) {
    const double distance = std::abs((cell.x + cell.x_end) / 2 - (x0 + x1) / 2);
    if (!nearest || distance < nearest_distance) {
      nearest = &cell;
      nearest_distance = distance;
    }
  }
  return nearest && nearest->x <= x_end && x <= nearest->x_end;
}

// The value printed under a label: the amount nearest below it on the next line of the page,
// or on the line after when a formula's operators ("+ + - =") or another row of the summary
// stand between; never past a label of another figure standing under it.
std::optional<Found> value_below(const std::vector<StatementLine>& lines, std::size_t index,
                                 double x, double x_end) {
  for (std::size_t below = index + 1; below <= index + 2 && below < lines.size(); ++below) {
    if (lines[below].page != lines[index].page) break;
    if (std::optional<Found> value = amount_under(lines[below], x, x_end)) return value;
    if (names_a_figure_over(lines[below], x, x_end)) return std::nullopt;
  }
  // A line of one amount belongs to the label above it wherever it stands, unless another
  // label of the same line stands nearer to it.
  if (index + 1 < lines.size() && lines[index + 1].page == lines[index].page) {
    const std::vector<Token> tokens = tokens_of(lines[index + 1]);
    const TrailingMoney all = trailing_money(tokens, 0);
    if (all.text_end != 0 || all.amounts.size() != 1) return std::nullopt;
    const Money& lone = all.amounts[0];
    if (!nearest_cell_over(lines[index], lone.x, lone.x_end, x, x_end)) return std::nullopt;
    return found_on(lines[index + 1], tokens, lone);
  }
  return std::nullopt;
}

std::size_t word_count(std::string_view text) {
  return text::split_whitespace(text).size();
}

std::size_t leading_date_tokens(const std::vector<Token>& tokens,
                                const std::optional<StatementPeriod>& period, int32_t year) {
  const std::optional<RowDateRead> dates = leading_dates(tokens, period, year);
  return dates ? dates->tokens : 0;
}

// Text in reading order prints a summary as a list of labels, one per line, followed by the
// list of their values, one per line: the m values after the labels belong, in order, to the
// last m lines without amounts before them.
std::optional<Found> value_in_list(const std::vector<StatementLine>& lines, std::size_t index) {
  std::size_t labels_end = index + 1;
  while (labels_end < lines.size() && lines[labels_end].page == lines[index].page &&
         !has_money(lines[labels_end])) {
    ++labels_end;
  }
  std::vector<Found> values;
  for (std::size_t i = labels_end; i < lines.size() && lines[i].page == lines[index].page; ++i) {
    std::optional<Found> value = lone_amount(lines[i]);
    if (!value) break;
    values.push_back(std::move(*value));
  }
  const std::size_t from_end = labels_end - 1 - index;
  if (from_end >= values.size()) return std::nullopt;
  return values[values.size() - 1 - from_end];
}

// One label with its value: beside it on its line, under it on the next line, or in the list
// of values after a list of labels. The label's words start at `label_start` and end at
// `label_end`; `rest` is the lower-cased text after them; `opening` says which balance it names.
std::optional<Found> label_value(const std::vector<StatementLine>& lines, std::size_t index,
                                 const std::vector<Token>& tokens, std::size_t label_start,
                                 std::size_t label_end, std::string_view rest, bool opening) {
  if (std::optional<Money> beside = first_money_from(tokens, label_end)) {
    if (words_name_another_figure(tokens, label_end, beside->first_token, opening)) {
      return std::nullopt;
    }
    return found_on(lines[index], tokens, *beside);
  }
  if (!is_label_only(rest)) return std::nullopt;
  if (std::optional<Found> below =
          value_below(lines, index, tokens[label_start].x, tokens.back().x_end)) {
    return below;
  }
  // A list holds one label a line; a label among others of its line is none of a list's.
  if (lines[index].cells.size() != 1) return std::nullopt;
  return value_in_list(lines, index);
}

// A summary's running sum; none once it leaves the range of cents.
std::optional<int64_t> add_term(std::optional<int64_t> sum, int sign, int64_t value) {
  int64_t out = 0;
  if (!sum || (sign > 0 ? __builtin_add_overflow(*sum, value, &out)
                        : __builtin_sub_overflow(*sum, value, &out))) {
    return std::nullopt;
  }
  return out;
}

bool is_operator(std::string_view token) {
  return token == "-" || token == "+" || token == "=" || token == "\xE2\x88\x92";
}

// The magnitudes of the amounts of a line, left to right, operators aside.
std::vector<Found> operand_amounts(const StatementLine& line) {
  const std::vector<Token> tokens = tokens_of(line);
  std::vector<Found> amounts;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (is_operator(tokens[i].text)) continue;
    if (const std::optional<ParsedAmount> amount = parse_amount(tokens[i].text)) {
      amounts.push_back({std::llabs(amount->cents), printed_on(line, token_place(tokens[i]))});
    }
  }
  return amounts;
}

// A summary printed as a formula: "Previous Balance - Payments + Purchases = New Balance",
// its values on the same line between the labels or on the line under it. The first term is
// the opening balance and the term after "=" the closing one.
bool read_formula(const std::vector<StatementLine>& lines, std::size_t index, Balances& balances) {
  const std::vector<Token> tokens = tokens_of(lines[index]);
  std::vector<std::string> terms(1);
  std::size_t equals = 0;
  for (const Token& token : tokens) {
    if (is_operator(token.text)) {
      equals += token.text == "=" ? 1 : 0;
      terms.emplace_back();
    } else {
      terms.back() += (terms.back().empty() ? "" : " ") + std::string(token.text);
    }
  }
  if (equals != 1 || terms.size() < 3 || tokens.back().text == "=") return false;
  std::size_t length = 0;
  if (!vocabulary::is_opening_balance_label(text::to_lower_letters(terms.front()), length)) {
    return false;
  }
  std::vector<Found> values = operand_amounts(lines[index]);
  if (values.size() != terms.size() && index + 1 < lines.size() &&
      lines[index + 1].page == lines[index].page) {
    values = operand_amounts(lines[index + 1]);
  }
  if (values.size() != terms.size()) return false;
  if (balances.opening || balances.closing) return true;
  balances.opening = printed_balance(values.front());
  balances.closing = printed_balance(values.back());
  std::optional<int64_t> sum = values.front().cents;
  balances.terms_from = {values.front().source};
  std::size_t term = 1;
  for (const Token& token : tokens) {
    if (token.text == "=") break;
    if (!is_operator(token.text)) continue;
    balances.terms_from.push_back(values[term].source);
    sum = add_term(sum, token.text == "+" ? +1 : -1, values[term++].cents);
  }
  balances.closing_from_terms = sum;
  return true;
}

// A label printed over two or three lines ("Opening" over "Balance", "Payment/" over
// "Credits"), with where it stands.
struct StackedLabel {
  std::string text;
  double x = 0;
  double x_end = 0;
  bool stacked = false;
};

constexpr double kStackedLineGap = 12;
constexpr std::size_t kMaxLabelWords = 3;

// The labels of a summary whose names stand over several lines, the line below them that
// holds their values, and which of them are stacked. None when the line opens no such summary.
std::vector<StackedLabel> stacked_labels(const std::vector<StatementLine>& lines, std::size_t index,
                                         std::size_t& values_line) {
  // Checked first: find_balances asks this of every line, and most have fewer cells.
  if (lines[index].cells.size() < 3) return {};
  std::vector<StackedLabel> labels;
  std::size_t last = index;
  for (std::size_t i = index; i < lines.size() && i <= index + 2; ++i) {
    const StatementLine& line = lines[i];
    if (line.page != lines[index].page || has_money(line)) break;
    if (i > index && line.y - lines[i - 1].y > kStackedLineGap) break;
    for (const LineCell& cell : line.cells) {
      if (word_count(cell.text) > kMaxLabelWords) return {};
      const auto over = std::find_if(labels.begin(), labels.end(), [&](const StackedLabel& l) {
        return cell.x < l.x_end && l.x < cell.x_end;
      });
      if (over == labels.end()) {
        labels.push_back({cell.text, cell.x, cell.x_end, false});
      } else {
        over->text += ' ' + cell.text;
        over->x = std::min(over->x, cell.x);
        over->x_end = std::max(over->x_end, cell.x_end);
        over->stacked = true;
      }
    }
    last = i;
  }
  if (std::none_of(labels.begin(), labels.end(), [](const StackedLabel& l) { return l.stacked; }))
    return {};
  // The values stand on one of the next lines; some files print another line over them, so
  // the one with a value under the most labels is theirs (an amount counts once, however
  // many labels it stands near).
  std::size_t best_count = 1;
  for (std::size_t i = last + 1; i < lines.size() && i <= last + 3; ++i) {
    if (lines[i].page != lines[index].page) break;
    std::size_t under = 0;
    for (const StackedLabel& label : labels)
      under += amount_under(lines[i], label.x, label.x_end) ? 1 : 0;
    const std::size_t count =
        std::min(under, trailing_money(tokens_of(lines[i]), 0).amounts.size());
    if (count > best_count) {
      best_count = count;
      values_line = i;
    }
  }
  if (best_count < 2) return {};
  return labels;
}

// A card's summary names its terms: what was paid or credited takes from the amount owed, what
// was bought or charged adds to it; a bank account's the other way round.
std::optional<int> summary_term_sign(std::string_view lower_label, bool card) {
  static constexpr std::string_view kCredits[] = {"payment", "credit", "deposit"};
  static constexpr std::string_view kDebits[] = {"purchase", "debit",    "finance charge", "fee",
                                                 "charge",   "interest", "withdrawal"};
  if (vocabulary::starts_with_any(kCredits, lower_label)) return card ? -1 : +1;
  if (vocabulary::starts_with_any(kDebits, lower_label)) return card ? +1 : -1;
  return std::nullopt;
}

// A term of a summary printed as a list, one label and its amount a line ("Deposits and other
// additions 85.56", "ATM and debit card subtractions -0.00"), signed as summary_term_sign does.
std::optional<int> list_term_sign(std::string_view lower_label, bool card) {
  static constexpr std::string_view kSubtract[] = {"subtraction", "withdrawal", "check", "fee",
                                                   "charge",      "purchase",   "debit"};
  static constexpr std::string_view kAdd[] = {"deposit", "addition", "credit", "payment"};
  if (vocabulary::contains_any(kSubtract, lower_label)) return card ? +1 : -1;
  if (vocabulary::contains_any(kAdd, lower_label)) return card ? -1 : +1;
  return std::nullopt;
}

// The word after a balance's label that looks like its amount and is none ("$1,23.45").
std::optional<std::string> unreadable_amount(const std::vector<Token>& tokens, std::size_t from) {
  if (tokens.empty() || from >= tokens.size()) return std::nullopt;
  const std::string_view last = tokens.back().text;
  const bool looks_like_amount =
      last.find_first_of("0123456789") != std::string_view::npos &&
      last.find_first_of(".,") != std::string_view::npos &&
      std::all_of(last.begin(), last.end(), [](char c) {
        return text::is_ascii_digit(c) || c == ',' || c == '.' || c == '$' || c == '-';
      });
  if (!looks_like_amount || money_word(last)) return std::nullopt;
  return std::string(last);
}

// The opening balance a summary list makes of the closing one and the terms printed between
// them; none unless every line between is one term with its amount.
std::optional<Balance> opening_from_list(const std::vector<StatementLine>& lines, std::size_t first,
                                         std::size_t end, const Balance& closing, bool card) {
  if (first >= end) return std::nullopt;
  std::optional<int64_t> opening = closing.cents;
  std::vector<PrintedSource> from;
  if (closing.source.printed) from.push_back(*closing.source.printed);
  for (std::size_t i = first; i < end; ++i) {
    const std::vector<Token> tokens = tokens_of(lines[i]);
    const TrailingMoney money = trailing_money(tokens, 0);
    if (money.amounts.size() != 1 || money.text_end == 0) return std::nullopt;
    const std::optional<int> sign =
        list_term_sign(text::to_lower_letters(join_tokens(tokens, 0, money.text_end)), card);
    if (!sign) return std::nullopt;
    const int64_t value = money.amounts.front().value.cents;
    opening = add_term(opening, -*sign, value < 0 ? -value : value);
    from.push_back(found_on(lines[i], tokens, money.amounts.front()).source);
  }
  if (!opening) return std::nullopt;
  return derived_balance(*opening, "closing balance less the summary's terms", std::move(from));
}

// A label of a stacked summary that names its closing balance: a closing balance's label, or
// what a card statement calls what is owed ("Total Dues"), never a figure that is no balance.
bool names_stacked_closing(std::string_view lower) {
  std::size_t length = 0;
  if (vocabulary::is_closing_balance_label(lower, length)) return true;
  return vocabulary::starts_with_any(vocabulary::kCardStatementWords, lower) &&
         !vocabulary::is_not_balance_label(lower);
}

// "Opening Balance | Payment/Credits | Purchase/Debits | Finance Charges | Total Dues", each
// label over two lines, the values under them: both balances and the terms between them.
bool read_stacked_summary(const std::vector<StatementLine>& lines, std::size_t index, bool card,
                          Balances& balances) {
  std::size_t values_line = 0;
  const std::vector<StackedLabel> labels = stacked_labels(lines, index, values_line);
  if (labels.empty()) return false;
  std::optional<Found> opening;
  std::optional<Found> closing;
  std::optional<int64_t> terms = 0;
  std::vector<PrintedSource> terms_from;
  bool any_term = false;
  for (const StackedLabel& label : labels) {
    const std::optional<Found> value = amount_under(lines[values_line], label.x, label.x_end);
    if (!value) continue;
    const std::string lower = text::to_lower_letters(label.text);
    std::size_t length = 0;
    if (vocabulary::is_opening_balance_label(lower, length)) {
      opening = value;
    } else if (names_stacked_closing(lower)) {
      if (!closing) closing = value;
    } else if (const std::optional<int> sign = summary_term_sign(lower, card)) {
      terms = add_term(terms, *sign, value->cents);
      terms_from.push_back(value->source);
      any_term = true;
    }
  }
  if (!opening || !closing || balances.opening || balances.closing) return false;
  balances.opening = printed_balance(*opening);
  balances.closing = printed_balance(*closing);
  if (any_term && terms) {
    balances.closing_from_terms = add_term(opening->cents, +1, *terms);
    balances.terms_from = {opening->source};
    balances.terms_from.insert(balances.terms_from.end(), terms_from.begin(), terms_from.end());
  }
  return true;
}

// A total printed in whole units whose terms carry cents was rounded: the terms give the
// ending balance, and the statement says so.
std::optional<std::string> use_exact_total(Balances& balances) {
  if (!balances.closing || !balances.closing_from_terms) return std::nullopt;
  const int64_t printed = balances.closing->cents;
  const int64_t exact = *balances.closing_from_terms;
  const std::optional<int64_t> off = add_term(exact, -1, printed);
  if (printed % 100 != 0 || !off || *off == 0 || *off <= -100 || *off >= 100) return std::nullopt;
  balances.closing =
      derived_balance(exact, "sum of the summary's exact terms", balances.terms_from);
  return "The summary prints its total rounded to whole units (" + format_cents(printed) +
         "); the ending balance " + format_cents(exact) + " is the sum of its terms.";
}

// What reading a balance's label found: whether it settled the label (a value taken, or the
// balance already known), and the token after what it read.
struct LabelRead {
  bool settled = false;
  std::size_t next = 0;
};

Balances find_balances(const std::vector<StatementLine>& lines,
                       const std::optional<StatementPeriod>& period, int32_t year, bool card) {
  Balances balances;
  std::optional<std::size_t> unreadable_opening_line;
  std::optional<std::size_t> closing_line;
  // The balance whose label starts at token `at` of line `i`; none when no label starts there.
  // `extent_from` is the token where the label's printed extent starts (a date before it); a
  // `dated` line is a balance's row only when it says no more than the label, as a record that
  // starts with a label's words ("01/05 Beginning balance adjustment -10.00") says more.
  auto take = [&](std::size_t i, const std::vector<Token>& tokens, std::size_t at,
                  std::size_t extent_from, bool dated) -> std::optional<LabelRead> {
    const std::string lower = undated_lower(tokens, at);
    std::size_t length = 0;
    std::optional<Balance>* target = nullptr;
    if (vocabulary::is_opening_balance_label(lower, length)) {
      target = &balances.opening;
    } else if (vocabulary::is_closing_balance_label(lower, length)) {
      target = &balances.closing;
    } else if (vocabulary::is_balance_on_date_label(lower, length)) {
      target = balances.opening ? &balances.closing : &balances.opening;
    }
    if (!target) return std::nullopt;
    const std::string_view label = std::string_view(lower).substr(0, length);
    const std::size_t label_end = at + word_count(label);
    if (dated && !says_only_the_label(tokens, label_end, trailing_money(tokens, at).text_end,
                                      period, year)) {
      return std::nullopt;
    }
    if (target->has_value()) return LabelRead{true, label_end};
    std::optional<Found> value =
        label_value(lines, i, tokens, extent_from, label_end,
                    std::string_view(lower).substr(length), target == &balances.opening);
    if (!value) {
      if (target == &balances.opening && !balances.unreadable_opening) {
        balances.unreadable_opening = unreadable_amount(tokens, label_end);
        if (balances.unreadable_opening) unreadable_opening_line = i;
      }
      return LabelRead{false, label_end};
    }
    if (vocabulary::contains_any(vocabulary::kDebitBalanceWords, label)) {
      value->cents = -value->cents;  // an overdraft
    }
    *target = printed_balance(*value);
    if (target == &balances.closing) closing_line = i;
    // The token after the value when it stood beside the label; the rest of the line otherwise.
    std::size_t next = tokens.size();
    if (std::optional<Money> beside = first_money_from(tokens, label_end)) {
      next = beside->last_token + 1;
    }
    return LabelRead{true, next};
  };
  // The balance labelled at token `at`, and after its value those labelled further on the same
  // line ("Opening balance $2,410.55 Closing balance $4,755.46"): whether the first was settled.
  auto take_line = [&](std::size_t i, const std::vector<Token>& tokens, std::size_t at) {
    const std::optional<LabelRead> read = take(i, tokens, at, 0, at > 0);
    if (!read || !read->settled) return false;
    for (std::size_t next = read->next; next < tokens.size();) {
      std::optional<LabelRead> later;
      std::size_t start = next;
      while (start < tokens.size() && !(later = take(i, tokens, start, start, false)))
        ++start;
      if (!later || !later->settled) break;
      next = std::max(later->next, start + 1);
    }
    return true;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<Token> tokens = tokens_of(lines[i]);
    if (tokens.empty()) continue;
    if (read_formula(lines, i, balances) || read_stacked_summary(lines, i, card, balances)) {
      continue;
    }
    if (take_line(i, tokens, leading_date_tokens(tokens, period, year))) continue;
    if (lines[i].cells.size() < 2) continue;
    // A label may open a later cell of its line, its value after it ("Ref : 006 | Solde ...").
    if (has_money(lines[i])) {
      for (std::size_t cell = 1; cell < lines[i].cells.size(); ++cell) {
        const StatementLine rest = from_cell(lines[i], cell);
        if (take_line(i, tokens_of(rest), 0)) break;
      }
      continue;
    }
    // A horizontal summary: labels in the cells of one line, their values on the next.
    for (const LineCell& cell : lines[i].cells) {
      StatementLine one;
      one.cells = {cell};
      one.page = lines[i].page;
      const std::vector<Token> cell_tokens = tokens_of(one);
      if (!cell_tokens.empty()) take(i, cell_tokens, 0, 0, false);
    }
  }
  if (!balances.opening && balances.closing && unreadable_opening_line && closing_line) {
    balances.opening = opening_from_list(lines, *unreadable_opening_line + 1, *closing_line,
                                         *balances.closing, card);
  }
  if (!balances.opening) balances.unreadable_opening.reset();
  return balances;
}

// --- Totals of the rows ------------------------------------------------------------------------

// A label as printed before its value, without the colon, the currency in parentheses or the
// number of items that may close it ("Total credits:", "Payments (Rs.)", "Deposits 3").
std::string_view bare_label(std::string_view lower) {
  lower = text::trim(lower);
  for (std::size_t space = lower.rfind(' ');
       space != std::string_view::npos && text::all_ascii_digits(lower.substr(space + 1));
       space = lower.rfind(' ')) {
    lower = text::trim(lower.substr(0, space));
  }
  if (lower.ends_with(')')) {
    const std::size_t open = lower.rfind(" (");
    if (open != std::string_view::npos) lower = text::trim(lower.substr(0, open));
  }
  while (!lower.empty() && (lower.back() == ':' || lower.back() == '=')) {
    lower = text::trim(lower.substr(0, lower.size() - 1));
  }
  return lower;
}

// The printed words of a label: `bare` is a part of `lower`, the lower-cased `printed`, and
// lower-casing keeps every byte in its place.
std::string as_printed(std::string_view printed, std::string_view lower, std::string_view bare) {
  return std::string(
      printed.substr(static_cast<std::size_t>(bare.data() - lower.data()), bare.size()));
}

std::optional<PrintedTotalKind> total_kind_of(std::string_view label, bool card) {
  const std::span<const vocabulary::TotalLabel> labels =
      card ? std::span<const vocabulary::TotalLabel>(vocabulary::kCardTotalLabels)
           : std::span<const vocabulary::TotalLabel>(vocabulary::kAccountTotalLabels);
  for (const vocabulary::TotalLabel& total : labels) {
    if (total.label == label) return total.kind;
  }
  return std::nullopt;
}

// Whether a label of `labels` starts with the word `lower_word`.
template <typename Labels, typename LabelOf>
bool opens_any(const Labels& labels, LabelOf label_of, std::string_view lower_word) {
  return std::any_of(std::begin(labels), std::end(labels), [&](const auto& entry) {
    const std::string_view label = label_of(entry);
    return label.starts_with(lower_word) &&
           (label.size() == lower_word.size() || label[lower_word.size()] == ' ');
  });
}

// Whether a line's first word opens a label of a total: most lines' first word is a date or
// a payee, and the check spares reading their words.
bool may_print_a_total(const StatementLine& line) {
  const std::string_view text = line.text;
  const std::string_view first = text.substr(0, text.find(' '));
  if (first.empty() || text::is_ascii_digit(first.front())) return false;
  const std::string lower = text::to_lower_letters(first);
  const auto total_label = [](const vocabulary::TotalLabel& total) { return total.label; };
  const auto plain = [](std::string_view label) { return label; };
  return opens_any(vocabulary::kAccountTotalLabels, total_label, lower) ||
         opens_any(vocabulary::kCardTotalLabels, total_label, lower) ||
         opens_any(vocabulary::kRowCountLabels, plain, lower);
}

// The totals of its rows a statement prints in the lines [first, end): a label that names all
// of the rows' credits, all of their debits or the number of rows, its value beside it.
std::vector<PrintedTotal> printed_totals(const std::vector<StatementLine>& lines, std::size_t first,
                                         std::size_t end, bool card) {
  std::vector<PrintedTotal> totals;
  for (std::size_t i = first; i < end && i < lines.size(); ++i) {
    if (!may_print_a_total(lines[i])) continue;
    const std::vector<Token> tokens = tokens_of(lines[i]);
    if (tokens.size() < 2) continue;
    const TrailingMoney money = trailing_money(tokens, 0);
    if (!money.amounts.empty() && money.text_end > 0) {
      const std::string printed = join_tokens(tokens, 0, money.text_end);
      const std::string lower = text::to_lower_letters(printed);
      const std::string_view label = bare_label(lower);
      if (const std::optional<PrintedTotalKind> kind = total_kind_of(label, card)) {
        const Money& value = money.amounts.back();
        const int64_t cents = value.value.cents;
        totals.push_back({*kind, cents < 0 ? -cents : cents, as_printed(printed, lower, label),
                          found_on(lines[i], tokens, value).source});
        continue;
      }
    }
    const std::string_view count_word = tokens.back().text;
    if (!text::all_ascii_digits(count_word)) continue;
    const std::string printed = join_tokens(tokens, 0, tokens.size() - 1);
    const std::string lower = text::to_lower_letters(printed);
    const std::string_view label = bare_label(lower);
    if (std::find(std::begin(vocabulary::kRowCountLabels), std::end(vocabulary::kRowCountLabels),
                  label) == std::end(vocabulary::kRowCountLabels)) {
      continue;
    }
    if (const std::optional<int64_t> count = text::parse_digits<int64_t>(count_word)) {
      totals.push_back({PrintedTotalKind::kCount, *count, as_printed(printed, lower, label),
                        printed_on(lines[i], token_place(tokens.back()))});
    }
  }
  return totals;
}

// --- Tables by their header rows ---------------------------------------------------------------

struct Column {
  LayoutRole role;
  double x = 0;
  double x_end = 0;
};

struct Table {
  std::vector<Column> money_columns;  // credit, debit, amount, balance and points, left to right
  std::optional<Column> date_column;  // when some other column stands left of it
  bool positioned = false;            // the header's words stand in separate cells, so x decides
  bool skipped = false;               // reward points or daily balances: nothing to read
  double left = 0;                    // where the header row's first cell starts
  double right = 0;                   // where its last cell ends
};

bool is_money_role(LayoutRole role) {
  return role == LayoutRole::kCredit || role == LayoutRole::kDebit || role == LayoutRole::kAmount ||
         role == LayoutRole::kBalance || role == LayoutRole::kPoints;
}

constexpr std::size_t kMaxHeaderTokens = 16;
constexpr std::size_t kMaxStackedHeaderLines = 8;
constexpr std::size_t kMaxStackedHeaderTokens = 4;

struct HeaderWords {
  std::vector<Column> columns;
  bool has_date = false;
  bool has_money = false;
  std::size_t cells = 0;
};

void collect_header_words(const StatementLine& line, HeaderWords& words) {
  for (const Token& token : tokens_of(line)) {
    // "Deposits/Additions" names one column in two words.
    for (std::string_view part : text::split(token.text, '/')) {
      const std::optional<LayoutRole> role = vocabulary::layout_role_of(header_word(part));
      if (!role) continue;
      words.has_date = words.has_date || *role == LayoutRole::kDate;
      words.has_money = words.has_money || is_money_role(*role);
      words.columns.push_back({*role, token.x, token.x_end});
      break;
    }
  }
  words.cells = std::max(words.cells, line.cells.size());
}

// Legal text mentions column words ("the date of the first statement indicating the credit
// balance"); a header row is not a sentence: no word in lower case but the column names and
// their connectors, and no closing punctuation.
bool reads_as_header(const std::vector<Token>& tokens) {
  if (tokens.empty() || tokens.size() > kMaxHeaderTokens) return false;
  const std::string_view last = tokens.back().text;
  if (last.ends_with('.') || last.ends_with(',')) return false;
  for (const Token& token : tokens) {
    const char first = token.text.front();
    if (first < 'a' || first > 'z') continue;
    const std::string lower = text::to_lower_letters(token.text);
    if (std::find(std::begin(vocabulary::kHeaderConnectors),
                  std::end(vocabulary::kHeaderConnectors),
                  lower) != std::end(vocabulary::kHeaderConnectors)) {
      continue;
    }
    bool column_word = false;
    for (std::string_view part : text::split(lower, '/')) {
      column_word = column_word || vocabulary::layout_role_of(header_word(part)).has_value();
    }
    if (!column_word) return false;
  }
  return true;
}

// A header row names at least one money column and no amount; its date column may stand on
// one of the short lines above it, as headers printed over several lines do. In text without
// layout the lines above are as likely a label ("New Balance") as a header's first line, so
// there they only give the date.
std::optional<Table> header_at(const std::vector<StatementLine>& lines, std::size_t index,
                               bool layout_less) {
  const StatementLine& line = lines[index];
  if (!reads_as_header(tokens_of(line)) || has_money(line)) return std::nullopt;
  // "New Balance" is a label whose value is printed elsewhere, not a table, and a row of such
  // labels ("Statement Date | Minimum Amount Due | Your Total Amount Due", "Payment Due Date |
  // Total Dues") is a summary.
  for (const LineCell& cell : line.cells) {
    const std::string lower = text::to_lower_letters(cell.text);
    std::size_t label_length = 0;
    if (vocabulary::is_opening_balance_label(lower, label_length) ||
        vocabulary::is_closing_balance_label(lower, label_length) ||
        vocabulary::starts_with_any(vocabulary::kClosingDateLabels, lower) ||
        vocabulary::starts_with_any(vocabulary::kCardStatementWords, lower)) {
      return std::nullopt;
    }
  }
  HeaderWords words;
  collect_header_words(line, words);
  if (!words.has_money) return std::nullopt;
  for (std::size_t back = 1; !words.has_date && back <= kMaxStackedHeaderLines && back <= index;
       ++back) {
    const StatementLine& above = lines[index - back];
    if (above.page != line.page || tokens_of(above).size() > kMaxStackedHeaderTokens ||
        has_money(above)) {
      break;
    }
    HeaderWords earlier;
    collect_header_words(above, earlier);
    if (layout_less)
      std::erase_if(earlier.columns, [](const Column& c) { return is_money_role(c.role); });
    earlier.columns.insert(earlier.columns.end(), words.columns.begin(), words.columns.end());
    earlier.has_money = true;
    earlier.has_date = earlier.has_date || words.has_date;
    words = std::move(earlier);
  }
  if (!words.has_date) return std::nullopt;

  Table table;
  bool reads_money = false;
  for (std::size_t i = 0; i < words.columns.size(); ++i) {
    const Column& column = words.columns[i];
    if (column.role == LayoutRole::kDate && i > 0 && !table.date_column) {
      table.date_column = column;
    }
    if (!is_money_role(column.role)) continue;
    table.money_columns.push_back(column);
    reads_money = reads_money || column.role != LayoutRole::kBalance;
    table.skipped = table.skipped || column.role == LayoutRole::kPoints;
  }
  table.skipped = table.skipped || !reads_money;
  table.positioned = words.cells > 1;
  table.left = line.cells.front().x;
  table.right = line.cells.back().x_end;
  if (!table.positioned) table.date_column.reset();
  return table;
}

// --- Records ---------------------------------------------------------------------------------

// The amounts of one record by the column each was printed in.
struct RecordMoney {
  std::optional<int64_t> credit;
  std::optional<int64_t> debit;
  std::optional<ParsedAmount> amount;  // signed as printed, or by its section
  bool amount_by_marker = false;       // the amount's sign is a "CR" or "DR"
  std::optional<int64_t> balance;
  SourceBox amount_box;  // where the amount the row moves was printed
  bool amount_box_moves = false;
  SourceBox balance_box;
  bool any() const { return credit || debit || amount || balance; }
};

bool moves_no_money(const RecordMoney& money) {
  return money.credit.value_or(0) == 0 && money.debit.value_or(0) == 0 &&
         (!money.amount || money.amount->cents == 0) && !money.balance;
}

void assign(RecordMoney& money, LayoutRole role, const Money& printed, const SourceBox& box) {
  const ParsedAmount& value = printed.value;
  // The amount the row moves was printed where its non-zero amount stands ("0.00 | 1,200.00").
  const bool moves = value.cents != 0;
  if ((role == LayoutRole::kCredit || role == LayoutRole::kDebit || role == LayoutRole::kAmount) &&
      (!is_placed(money.amount_box) || (moves && !money.amount_box_moves))) {
    money.amount_box = box;
    money.amount_box_moves = moves;
  }
  if (role == LayoutRole::kBalance) money.balance_box = box;
  switch (role) {
    case LayoutRole::kCredit:
      money.credit = money.credit.value_or(0) + std::llabs(value.cents);
      break;
    case LayoutRole::kDebit:
      money.debit = money.debit.value_or(0) + std::llabs(value.cents);
      break;
    case LayoutRole::kAmount:
      money.amount = value;
      money.amount_by_marker = printed.by_marker;
      break;
    case LayoutRole::kBalance:
      money.balance = value.cents;
      break;
    default:
      break;  // reward points and other numbers are not money of the row
  }
}

// How far an amount's centre may stand outside its column's header and still be in it.
constexpr double kMoneyColumnReach = 20;

// The money column an amount stands under; none for an amount inside the description ("Fee of
// £0.18"), far from every money column.
const Column* nearest_column(const Table& table, const Money& money) {
  const Column* best = nullptr;
  double best_distance = 0;
  const double centre = (money.x + money.x_end) / 2;
  for (const Column& column : table.money_columns) {
    if (centre < column.x - kMoneyColumnReach || centre > column.x_end + kMoneyColumnReach) {
      continue;
    }
    const double distance = std::abs((column.x + column.x_end) / 2 - centre);
    if (!best || distance < best_distance) {
      best = &column;
      best_distance = distance;
    }
  }
  return best;
}

// Positioned tables map each amount to the column above it. Otherwise the amounts ending the
// line fill the header's money columns from the right; with fewer amounts than columns a
// trailing balance column still takes the last one.
RecordMoney resolve_money(const Table& table, const std::vector<Money>& amounts,
                          const std::vector<Token>& tokens) {
  const auto put = [&tokens](RecordMoney& to, LayoutRole role, const Money& printed) {
    assign(to, role, printed, money_place(tokens, printed));
  };
  RecordMoney money;
  if (amounts.empty() || table.money_columns.empty()) return money;
  if (table.positioned) {
    for (const Money& amount : amounts) {
      if (const Column* column = nearest_column(table, amount)) {
        put(money, column->role, amount);
      }
    }
    return money;
  }
  const std::vector<Column>& columns = table.money_columns;
  const std::size_t n = amounts.size();
  if (n >= columns.size()) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      put(money, columns[i].role, amounts[n - columns.size() + i]);
    }
    return money;
  }
  std::size_t usable = columns.size();
  std::size_t taken = n;
  if (columns.back().role == LayoutRole::kBalance && n >= 2) {
    put(money, LayoutRole::kBalance, amounts.back());
    --usable;
    --taken;
  }
  // Which of a debit and a credit column an amount stood in is not printed; its sign decides.
  for (std::size_t i = 0; i < taken && i < usable; ++i) {
    const LayoutRole role = columns[i].role;
    const bool sided = role != LayoutRole::kDebit && role != LayoutRole::kCredit;
    put(money, sided ? role : LayoutRole::kAmount, amounts[i]);
  }
  return money;
}

struct Record {
  uint32_t page = 0;
  uint32_t line_index = 0;
  RowDateRead date;
  std::string description;
  std::string section;
  int section_sign = +1;
  RecordMoney money;
  uint32_t continuation_lines = 0;
  bool carried_date = false;  // printed without a date under a record of the same day
  SourceBox lines_box;        // the lines it was read from, on its page
};

constexpr uint32_t kMaxContinuationLines = 4;
// Longer lines are sentences that mention a title's words, not titles.
constexpr std::size_t kMaxTitleBytes = 60;
// How far a date may stand outside its header word and still be in its column.
constexpr double kColumnSlack = 20;

// Where one account's lines end: a file may hold several, each with its opening balance, its
// rows and its closing balance.
struct AccountLines {
  std::size_t first = 0;
  std::size_t end = 0;
};

// Where a row's running balance was printed; the row is known by its page and line.
struct RunningBalanceSource {
  uint32_t page = 0;
  uint32_t line_index = 0;
  PrintedSource source;
};

struct ReadRecords {
  std::vector<Transaction> transactions;  // the chosen account's
  std::vector<RunningBalanceSource> running_balances;
  bool table_found = false;  // a header of a table of transactions
  uint32_t dated_lines_without_amount = 0;
  std::vector<std::pair<uint32_t, uint32_t>> no_such_day;  // page and line of each such row
  std::vector<AccountLines> accounts;                      // every account the file holds, in order
};

class RecordPass {
 public:
  // `account` is which of the file's accounts to read, from 1.
  RecordPass(const std::optional<StatementPeriod>& period, int32_t default_year,
             BankProfile profile, bool card, bool layout_less, std::string_view file_name,
             uint32_t account)
      : period_(period),
        default_year_(default_year),
        profile_(profile),
        card_(card),
        layout_less_(layout_less),
        file_name_(file_name),
        wanted_account_(account) {}

  ReadRecords run(const std::vector<StatementLine>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (account_closed_) close_account(i);
      const StatementLine& line = lines[i];
      if (std::optional<Table> header = header_at(lines, i, layout_less_)) {
        finish();
        table_ = std::move(header);
        table_->skipped = table_->skipped || skip_next_table_;
        skip_next_table_ = false;
        read_.table_found = read_.table_found || !table_->skipped;
        rows_since_title_ = {};
        continue;
      }
      // Repeated lines are furniture, except dated rows with amounts that happen to repeat at
      // the same place on several pages.
      if ((line.is_noise && !is_dated_row(line)) || read_title(line)) continue;
      if (table_ && !table_->skipped) read_line(inside_table(line));
    }
    finish();
    // Rows after the last closing balance are one more account when they have an opening
    // balance of their own; otherwise they were never an account's (a later list or notice).
    if (rows_in_account_ > 0 && (read_.accounts.empty() || opening_in_account_)) {
      close_account(lines.size());
    }
    return std::move(read_);
  }

 private:
  // The first account is every line up to its closing row; each later one starts after the
  // closing row before it and counts only with an opening balance of its own.
  void close_account(std::size_t end) {
    account_closed_ = false;
    if (!read_.accounts.empty() && !opening_in_account_) {
      read_.accounts.back().end = end;  // a later closing row of the same account
    } else {
      read_.accounts.push_back({account_first_, end});
    }
    account_first_ = end;
    rows_in_account_ = 0;
    opening_in_account_ = false;
    previous_balance_.reset();
    section_ = std::string(vocabulary::kDefaultSectionName);
    section_sign_ = +1;
  }

  bool reading_wanted_account() const {
    return read_.accounts.size() + 1 == wanted_account_ &&
           (read_.accounts.empty() || opening_in_account_);
  }

  // Text printed in the page's margin left of the whole table, or in a side panel right of it
  // (a payment legend, an advertisement), is no part of its rows.
  StatementLine inside_table(const StatementLine& line) const {
    if (!table_->positioned) return line;
    std::size_t first = 0;
    while (first < line.cells.size() && line.cells[first].x_end < table_->left - kColumnSlack)
      ++first;
    std::size_t end = line.cells.size();
    while (end > first && line.cells[end - 1].x > table_->right + kColumnSlack)
      --end;
    if (first == 0 && end == line.cells.size()) return line;
    return cells_between(line, first, end);
  }

  // A balance on a date printed in the table: before any row the opening one, after rows the
  // closing one, which ends the first account.
  bool read_balance_on_date(const StatementLine& line) {
    for (const LineCell& cell : line.cells) {
      std::size_t label_length = 0;
      if (!vocabulary::is_balance_on_date_label(text::to_lower_letters(cell.text), label_length)) {
        continue;
      }
      finish();
      if (rows_in_account_ == 0) opening_in_account_ = true;
      account_closed_ = rows_in_account_ > 0;
      return true;
    }
    return false;
  }

  void read_line(const StatementLine& line) {
    const std::vector<Token> tokens = tokens_of(line);
    if (tokens.empty() || read_balance_on_date(line)) return;
    const std::optional<RowDateRead> dates = leading_dates(tokens, period_, default_year_);
    const std::string lower = undated_lower(tokens, dates ? dates->tokens : 0);
    std::size_t label_length = 0;
    if (vocabulary::is_opening_balance_label(lower, label_length) &&
        is_balance_row(tokens, dates, std::string_view(lower).substr(0, label_length))) {
      finish();
      if (rows_in_account_ == 0) opening_in_account_ = true;
      return;
    }
    if (vocabulary::starts_with_any(vocabulary::kInterimBalanceLabels, lower) &&
        is_balance_row(tokens, dates, vocabulary::kInterimBalanceLabels[0])) {
      finish();  // a page's running balance carried over to the next, no row
      return;
    }
    if (vocabulary::is_closing_balance_label(lower, label_length) &&
        is_balance_row(tokens, dates, std::string_view(lower).substr(0, label_length))) {
      finish();
      // A closing row inside a table ends its account; another one may follow.
      account_closed_ = dates.has_value() && rows_in_account_ > 0;
      return;
    }
    if (dates) {
      // A date standing alone after the statement's period ends is a due date in a side
      // panel, not a row.
      if (dates->tokens == tokens.size() && period_ && dates->date > format_date(period_->end)) {
        finish();
        return;
      }
      open_record(line, tokens, *dates);
      return;
    }
    if (vocabulary::starts_with_any(vocabulary::kLayoutTotalStarts, lower)) {
      finish();
      return;
    }
    if (std::optional<DateInColumn> dated = date_in_column(tokens)) {
      open_record(line, tokens, dated->date, dated->token);
      return;
    }
    continue_record(line, tokens);
  }

  // A dated line with an amount, its date first or in the table's date column: a record,
  // whatever page furniture its words resemble ("MEMBER FDIC", "Page 2 of 3").
  bool is_dated_row(const StatementLine& line) const {
    const std::vector<Token> tokens = tokens_of(line);
    if (const std::optional<RowDateRead> dates = leading_dates(tokens, period_, default_year_)) {
      return !trailing_money(tokens, dates->tokens).amounts.empty();
    }
    return table_ && !table_->skipped && date_in_column(tokens) &&
           !trailing_money(tokens, 0).amounts.empty();
  }

  // A line that starts with a balance's label (after any dates) is that balance's row when
  // undated, or when its description is the label alone, with nothing but dates, connecting
  // words and words of balance labels beside it ("07/31 Ending balance on 7/31",
  // "Jan 1 Opening Balance Brought Forward"). A dated line that says more is a record
  // ("01/05 Beginning balance adjustment -10.00"). `lower_label` is the label as matched.
  bool is_balance_row(const std::vector<Token>& tokens, const std::optional<RowDateRead>& dates,
                      std::string_view lower_label) const {
    if (!dates) return true;
    return says_only_the_label(tokens, dates->tokens + word_count(lower_label),
                               row_money(tokens, dates->tokens).text_end, period_, default_year_);
  }

  // A title line without amounts: a section that signs the amounts under it, or a table that
  // holds no transactions (daily balances), which is skipped up to the next header after it.
  bool read_title(const StatementLine& line) {
    if (has_money(line) || leading_dates(tokens_of(line), period_, default_year_)) return false;
    const std::string lower = text::to_lower_letters(text::trim(line.text));
    if (lower.size() <= kMaxTitleBytes &&
        vocabulary::starts_with_any(vocabulary::kSkippedTableTitles, lower)) {
      finish();
      table_.reset();
      skip_next_table_ = true;
      return true;
    }
    std::optional<vocabulary::SectionKind> kind = vocabulary::match_section(lower, profile_);
    if (!kind && lower.size() <= kMaxTitleBytes &&
        vocabulary::starts_with_any(vocabulary::kCheckListTitles, lower)) {
      kind = vocabulary::SectionKind::kDebit;
    }
    if (!kind) return false;
    finish();
    rows_since_title_ = {};
    section_ = std::string(text::trim(line.text));
    // Text in reading order prints section titles apart from their rows, so they sign nothing
    // there: its amounts carry their own signs.
    if (layout_less_) return true;
    // A card's balances are amounts owed: its charges add to them and its payments and credits
    // take from them, the other way round from a bank account's withdrawals and deposits.
    if (card_) {
      section_sign_ = *kind == vocabulary::SectionKind::kCredit ? -1 : +1;
    } else {
      section_sign_ = *kind == vocabulary::SectionKind::kDebit ? -1 : +1;
    }
    return true;
  }

  struct DateInColumn {
    RowDateRead date;
    std::size_t token = 0;
  };

  // Tables whose date stands right of another column ("Check No. Date Paid Amount").
  std::optional<DateInColumn> date_in_column(const std::vector<Token>& tokens) const {
    if (!table_->date_column) return std::nullopt;
    const Column& column = *table_->date_column;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token& token = tokens[i];
      if (token.x_end < column.x - kColumnSlack || token.x > column.x_end + kColumnSlack) continue;
      if (token.text.find_first_of("/-.") == std::string_view::npos) continue;
      if (std::optional<CalendarDate> date = parse_row_date(token.text, period_, default_year_)) {
        return DateInColumn{{format_date(*date), std::string(token.text), 0}, i};
      }
    }
    return std::nullopt;
  }

  // `date_token` is where a date printed inside the line stands; it is no part of the text.
  void open_record(const StatementLine& line, const std::vector<Token>& tokens,
                   const RowDateRead& dates, std::optional<std::size_t> date_token = {}) {
    // A dated line without description under a line of description alone: that line, printed
    // above its date, is this row's description, not more of the row before.
    std::string above;
    SourceBox above_box;
    uint32_t above_page = 0;
    if (record_ && record_->carried_date && !record_->money.any()) {
      above = std::move(record_->description);
      above_box = record_->lines_box;
      above_page = record_->page;
      record_.reset();
    }
    finish();
    const TrailingMoney money = row_money(tokens, dates.tokens);
    Record record;
    record.page = line.page;
    record.line_index = line.line_index;
    record.date = dates;
    record.lines_box = line_box(line);
    if (date_token && *date_token < money.text_end) {
      record.description = join_tokens(tokens, 0, *date_token);
      const std::string after = join_tokens(tokens, *date_token + 1, money.text_end);
      if (!record.description.empty() && !after.empty()) record.description += ' ';
      record.description += after;
    } else {
      record.description = join_tokens(tokens, dates.tokens, money.text_end);
    }
    if (record.description.empty()) {
      record.description = std::move(above);
      if (above_page == record.page) record.lines_box = united_box(above_box, record.lines_box);
    } else if (!above.empty()) {
      merge_into_last(above, above_page, above_box);
    }
    record.section = section_;
    record.section_sign = section_sign_;
    record.money = resolve_money(*table_, money.amounts, tokens);
    record_ = std::move(record);
  }

  // Lines without money after a complete record were more of its description after all; on
  // the record's page, its printed lines take them in.
  void merge_into_last(const std::string& description, uint32_t page, const SourceBox& box) {
    if (!last_is_wanted_ || read_.transactions.empty() || description.empty()) return;
    Transaction& last = read_.transactions.back();
    last.description += ' ' + description;
    last.payee = payee_from_description(last.description);
    if (last.source && last.source->page == page) {
      last.source->line = united_box(last.source->line, box);
    }
  }

  // The record takes in the printed line it read more of.
  void take_in(const StatementLine& line) {
    if (line.page == record_->page)
      record_->lines_box = united_box(record_->lines_box, line_box(line));
  }

  // A line under a record: its amounts when the dated line had none, and more description.
  void continue_record(const StatementLine& line, const std::vector<Token>& tokens) {
    if (!record_ || vocabulary::is_non_continuation_line(text::to_lower_letters(line.text))) return;
    if (tokens.size() == 1) {
      if (const std::optional<int8_t> marker = credit_debit_marker(tokens[0].text)) {
        if (record_->money.amount && !record_->money.amount->sign_marked) {
          record_->money.amount = with_marker(*record_->money.amount, *marker);
          record_->money.amount_by_marker = true;
          take_in(line);
        }
        return;
      }
    }
    // In a table of columns, the lines after a complete record are the next record of the same
    // day, as statements print a date once for all of the day's rows.
    if (record_->money.any() && table_->positioned && !moves_no_money(record_->money)) {
      Record next = carried_date_record(line);
      finish();
      record_ = std::move(next);
      continue_record(line, tokens);
      return;
    }
    if (++record_->continuation_lines > kMaxContinuationLines) {
      finish();
      return;
    }
    const TrailingMoney money = row_money(tokens, 0);
    if (!money.amounts.empty()) {
      // Zeros in other columns of the dated line ("0.00 0.00"), the row's amount under them.
      if (moves_no_money(record_->money)) record_->money = {};
      if (record_->money.any()) return;  // a subtotal printed under a complete record
      record_->money = resolve_money(*table_, money.amounts, tokens);
      take_in(line);
    }
    const std::string more = join_tokens(tokens, 0, money.text_end);
    if (more.empty()) return;
    if (!record_->description.empty()) record_->description += ' ';
    record_->description += more;
    take_in(line);
  }

  // The amounts that end a line and stand in money columns; an amount ending the description
  // ("Fee of 0.18") stays part of its text.
  TrailingMoney row_money(const std::vector<Token>& tokens, std::size_t begin) const {
    TrailingMoney money = trailing_money(tokens, begin);
    if (!table_->positioned) return money;
    while (!money.amounts.empty() && !nearest_column(*table_, money.amounts.front())) {
      money.amounts.erase(money.amounts.begin());
      money.text_end = money.amounts.empty() ? tokens.size() : money.amounts.front().first_token;
    }
    return money;
  }

  Record carried_date_record(const StatementLine& line) const {
    Record next;
    next.page = line.page;
    next.line_index = line.line_index;
    next.date = record_->date;
    next.section = section_;
    next.section_sign = section_sign_;
    next.carried_date = true;
    return next;
  }

  std::optional<int64_t> amount_of(const Record& record) const {
    const RecordMoney& money = record.money;
    if (money.credit || money.debit) return money.credit.value_or(0) - money.debit.value_or(0);
    if (!money.amount) return std::nullopt;
    const ParsedAmount& amount = *money.amount;
    // "CR" and "DR" speak for the account holder: on a card, whose balances are amounts owed,
    // a credit takes from the balance.
    if (amount.sign_marked) return card_ && money.amount_by_marker ? -amount.cents : amount.cents;
    // An unsigned amount beside a running balance takes the direction the balance moved.
    if (money.balance && previous_balance_) {
      const int64_t moved = *money.balance - *previous_balance_;
      if (moved == -amount.cents) return -amount.cents;
      if (moved == amount.cents) return amount.cents;
    }
    return record.section_sign * amount.cents;
  }

  void finish() {
    if (!record_) return;
    Record record = std::move(*record_);
    record_.reset();
    const std::optional<int64_t> amount = amount_of(record);
    if (!amount && record.carried_date) {
      merge_into_last(record.description, record.page, record.lines_box);
      return;
    }
    if (!amount) {
      ++read_.dated_lines_without_amount;
      return;
    }
    if (record.money.balance) previous_balance_ = record.money.balance;
    // A row that moves no money (interest charged 0.00) is not a transaction.
    if (*amount == 0 && !record.money.balance) return;
    if (is_total_of_rows(record, *amount)) return;
    rows_since_title_.add(*amount);
    ++rows_in_account_;
    last_is_wanted_ = reading_wanted_account();
    if (!last_is_wanted_) return;

    Transaction tx;
    tx.id = transaction_id(read_.transactions.size() + 1);
    tx.page = record.page;
    tx.line_index = record.line_index;
    tx.date = record.date.date;
    tx.raw_date = record.date.raw;
    tx.payee = payee_from_description(record.description);
    DescriptionIds ids = extract_description_ids(record.description);
    tx.check_number = std::move(ids.check_number);
    tx.reference = std::move(ids.reference);
    tx.description = std::move(record.description);
    tx.section = std::move(record.section);
    tx.amount_cents = *amount;
    tx.direction = direction_of(tx.amount_cents);
    tx.running_balance_cents = record.money.balance;
    tx.source_file = std::string(file_name_);
    const SourceBox& amount_box =
        is_placed(record.money.amount_box) ? record.money.amount_box : record.lines_box;
    tx.source = PrintedSource{record.page, record.lines_box, amount_box};
    if (record.money.balance) {
      read_.running_balances.push_back(
          {record.page, record.line_index,
           PrintedSource{record.page, record.lines_box, record.money.balance_box}});
    }
    if (record.date.no_such_day) read_.no_such_day.emplace_back(tx.page, tx.line_index);
    read_.transactions.push_back(std::move(tx));
  }

  // A dated line that names itself a total ("Total fees 12.50") and prints the sum of the rows
  // read since its table's header or section title is that total, not a record.
  bool is_total_of_rows(const Record& record, int64_t amount) const {
    if (rows_since_title_.count == 0 || std::llabs(amount) != rows_since_title_.magnitudes) {
      return false;
    }
    return vocabulary::starts_with_any(vocabulary::kLayoutTotalStarts,
                                       text::to_lower_letters(record.description));
  }

  // The rows read since the last header or section title, and their amounts' magnitudes.
  struct RowsSince {
    std::size_t count = 0;
    int64_t magnitudes = 0;
    void add(int64_t amount) {
      ++count;
      if (__builtin_add_overflow(magnitudes, amount < 0 ? -amount : amount, &magnitudes)) {
        magnitudes = std::numeric_limits<int64_t>::max();
      }
    }
  };

  const std::optional<StatementPeriod>& period_;
  int32_t default_year_;
  BankProfile profile_;
  bool card_;
  bool layout_less_;
  std::string_view file_name_;
  std::optional<Table> table_;
  std::optional<Record> record_;
  std::string section_{vocabulary::kDefaultSectionName};
  int section_sign_ = +1;
  std::optional<int64_t> previous_balance_;
  uint32_t wanted_account_;
  bool account_closed_ = false;
  std::size_t account_first_ = 0;
  std::size_t rows_in_account_ = 0;
  bool opening_in_account_ = false;
  bool skip_next_table_ = false;
  bool last_is_wanted_ = false;  // the last record read was one of the chosen account's
  RowsSince rows_since_title_;
  ReadRecords read_;
};

// --- The statement ----------------------------------------------------------------------------

std::optional<StatementPeriod> period_ending(const CalendarDate& end) {
  const bool january = end.month() == 1;
  const std::optional<CalendarDate> start =
      make_date(january ? end.year() - 1 : end.year(), january ? 12 : end.month() - 1, 1);
  if (!start) return std::nullopt;
  return StatementPeriod{*start, end};
}

// The closing date beside its label, or in a summary row of labels, under the label's cell.
std::optional<CalendarDate> closing_date_at(const std::vector<StatementLine>& lines,
                                            std::size_t index) {
  const StatementLine& line = lines[index];
  for (const Token& token : tokens_of(line)) {
    if (std::optional<CalendarDate> date = parse_date(token.text)) return date;
  }
  if (index + 1 >= lines.size() || lines[index + 1].page != line.page) return std::nullopt;
  for (const LineCell& cell : line.cells) {
    if (!vocabulary::contains_any(vocabulary::kClosingDateLabels,
                                  text::to_lower_letters(cell.text))) {
      continue;
    }
    for (const LineCell& below : lines[index + 1].cells) {
      if (below.x_end < cell.x || below.x > cell.x_end) continue;
      const std::vector<std::string_view> words = text::split_whitespace(below.text);
      if (words.empty()) continue;
      if (std::optional<CalendarDate> date = parse_date(words.front())) return date;
    }
  }
  return std::nullopt;
}

// A period with its months named, the day before or after the month: "4 May - 5 Jun 2013",
// "from 16 Apr 2018 to 16 Oct 2018", "Jan 1 - Jan 31, 2021", "December 5 - January 4, 2021"
// (the start in the year before when only the end names one).
std::optional<StatementPeriod> named_month_range(const std::vector<Token>& tokens) {
  struct DayMonth {
    uint32_t day = 0;
    uint32_t month = 0;
  };
  const auto day_of = [](std::string_view word) {
    if (word.ends_with(',')) word.remove_suffix(1);
    return text::parse_digits<uint32_t>(word);
  };
  const auto day_month = [&](std::size_t at) -> std::optional<DayMonth> {
    if (at + 1 >= tokens.size()) return std::nullopt;
    if (const auto month = month_from_name(tokens[at].text)) {
      if (const auto day = day_of(tokens[at + 1].text)) return DayMonth{*day, *month};
    }
    const std::optional<uint32_t> day = text::parse_digits<uint32_t>(tokens[at].text);
    const std::optional<uint32_t> month = month_from_name(tokens[at + 1].text);
    if (!day || !month) return std::nullopt;
    return DayMonth{*day, *month};
  };
  const auto year_at = [&](std::size_t at) -> std::optional<int32_t> {
    if (at >= tokens.size() || tokens[at].text.size() != 4) return std::nullopt;
    return text::parse_digits<int32_t>(tokens[at].text);
  };
  for (std::size_t i = 0; i + 5 <= tokens.size(); ++i) {
    const auto from = day_month(i);
    if (!from) continue;
    const std::optional<int32_t> from_year = year_at(i + 2);
    const std::size_t separator = i + (from_year ? 3 : 2);
    if (separator >= tokens.size()) continue;
    const std::string_view word = tokens[separator].text;
    if (word != "-" && word != "\xE2\x80\x93" && word != "to") continue;
    const auto to = day_month(separator + 1);
    const std::optional<int32_t> to_year = year_at(separator + 3);
    if (!to || !to_year) continue;
    const int32_t start_year =
        from_year.value_or(from->month > to->month ? *to_year - 1 : *to_year);
    const std::optional<CalendarDate> start = make_date(start_year, from->month, from->day);
    const std::optional<CalendarDate> end = make_date(*to_year, to->month, to->day);
    if (start && end && *start <= *end) return StatementPeriod{*start, *end};
  }
  return std::nullopt;
}

std::optional<StatementPeriod> period_from_named_months(const std::vector<StatementLine>& lines) {
  for (const StatementLine& line : lines) {
    if (std::optional<StatementPeriod> period = named_month_range(tokens_of(line))) return period;
  }
  return std::nullopt;
}

// The date printed in a balance's label ("Solde précédent au 01/02/20"): the first full date
// on the label's line.
std::optional<CalendarDate> date_in_label(const std::vector<Token>& tokens) {
  for (const Token& token : tokens) {
    if (std::optional<CalendarDate> date = parse_date(token.text)) return date;
  }
  return std::nullopt;
}

// "Solde précédent au 01/02/20" ... "Nouveau solde au 01/03/20": the dates of the opening and
// closing balances bound the period.
std::optional<StatementPeriod> period_from_balance_dates(const std::vector<StatementLine>& lines) {
  std::optional<CalendarDate> start;
  std::optional<CalendarDate> end;
  for (const StatementLine& line : lines) {
    for (std::size_t cell = 0; cell < line.cells.size(); ++cell) {
      const StatementLine rest = from_cell(line, cell);
      const std::vector<Token> tokens = tokens_of(rest);
      const std::string lower = text::to_lower_letters(join_tokens(tokens, 0, tokens.size()));
      std::size_t length = 0;
      if (!start && vocabulary::is_opening_balance_label(lower, length)) {
        start = date_in_label(tokens);
      } else if (!end && vocabulary::is_closing_balance_label(lower, length)) {
        end = date_in_label(tokens);
      }
    }
  }
  if (!start || !end || *end < *start) return std::nullopt;
  return StatementPeriod{*start, *end};
}

// Without a printed period, the statement's closing date (its full date printed after a
// closing-date label or under it) gives one: from the first day of the month before it up to it, so
// that rows printed without a year take the year they fall in.
std::optional<StatementPeriod> period_from_closing_date(const std::vector<StatementLine>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string lower = text::to_lower_letters(lines[i].text);
    if (!vocabulary::contains_any(vocabulary::kClosingDateLabels, lower)) continue;
    if (std::optional<CalendarDate> end = closing_date_at(lines, i)) return period_ending(*end);
  }
  return std::nullopt;
}

// Pages printed from a browser's reading view carry their text in reading order, one run per
// line at the margin: hardly any line has a second cell.
bool is_layout_less(const std::vector<StatementLine>& lines) {
  std::size_t multi_cell = 0;
  for (const StatementLine& line : lines)
    multi_cell += line.cells.size() > 1 ? 1 : 0;
  return !lines.empty() && multi_cell * 50 < lines.size();
}

// American Express issues cards; its name in a row ("AMEX EPAYMENT") or in another bank's fine
// print says nothing of who issued the statement. A card statement that names it in a short
// line of its own (a title, a logo's text) is one of its statements.
bool is_issued_by_amex(const std::vector<StatementLine>& lines, bool card) {
  if (!card) return false;
  constexpr std::size_t kMaxTitleWords = 8;
  const std::size_t count = std::min(lines.size(), vocabulary::kProfileDetectionLines);
  for (std::size_t i = 0; i < count; ++i) {
    const StatementLine& line = lines[i];
    if (has_money(line) || word_count(line.text) > kMaxTitleWords) continue;
    if (vocabulary::contains_any(vocabulary::kAmexWords, text::to_lower_letters(line.text))) {
      return true;
    }
  }
  return false;
}

bool is_card_statement(const std::vector<StatementLine>& lines) {
  for (const StatementLine& line : lines) {
    for (const LineCell& cell : line.cells) {
      if (vocabulary::starts_with_any(vocabulary::kCardStatementWords,
                                      text::to_lower_letters(cell.text))) {
        return true;
      }
    }
  }
  return false;
}

std::string reading_warning(bool day_first, bool decimal_comma, bool card) {
  const std::string number_form =
      !day_first && !decimal_comma ? "US (month first, decimal point)"
                                   : std::string(day_first ? "day first" : "month first") + ", " +
                                         (decimal_comma ? "decimal comma" : "decimal point");
  return std::string("Read by the careful layout reading (") + std::string(kCarefulReadingEngine) +
         ") because the standard reading did not reconcile; number form: " + number_form +
         "; statement type: " +
         (card ? "credit card (amounts owed as negative balances)" : "bank account") + ".";
}

// Words printed up the margin (a reference running beside the rows) come as spans far taller
// than wide; assembled with the rows they would join one of them.
std::vector<PageSpan> without_vertical_text(const std::vector<PageSpan>& spans) {
  std::vector<PageSpan> kept;
  kept.reserve(spans.size());
  for (const PageSpan& span : spans) {
    const bool vertical = span.width > 0 && span.text.size() > 3 && span.height > 3 * span.width;
    if (!vertical) kept.push_back(span);
  }
  return kept;
}

// "4 161,82": thousands set apart by a space where cents follow a comma, joined by a dot
// ("4.161,82") so that the amount is one word.
std::string joined_thousands(std::string_view text) {
  const std::vector<std::string_view> words = text::split_whitespace(text);
  const auto is_group = [](std::string_view word, bool first) {
    if (!first && !word.empty() && (word.front() == '-' || word.front() == '+')) return false;
    if (first && !word.empty() && (word.front() == '-' || word.front() == '+')) {
      word.remove_prefix(1);
    }
    return !word.empty() && word.size() <= 3 && text::all_ascii_digits(word);
  };
  const auto has_cents = [](std::string_view word) {
    return word.size() == 6 && text::all_ascii_digits(word.substr(0, 3)) && word[3] == ',' &&
           text::all_ascii_digits(word.substr(4));
  };
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += words[i];
    // "4 161,82" or "1 200 000,00": a short group, full groups of three, then cents.
    std::size_t next = i + 1;
    if (!is_group(words[i], true)) continue;
    while (next < words.size() && words[next].size() == 3 && text::all_ascii_digits(words[next]))
      ++next;
    if (next >= words.size() || !has_cents(words[next])) continue;
    for (std::size_t k = i + 1; k <= next; ++k) {
      out += '.';
      out += words[k];
    }
    i = next;
  }
  return out;
}

// "1,20,749.89": Indian grouping, two digits between commas above the thousands; no other
// grouping prints a group of two, so the shape alone says it. Written again as "120,749.89".
std::string us_grouped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::string_view word : text::split_whitespace(text)) {
    if (!out.empty()) out += ' ';
    std::string_view number = word;
    std::string_view sign;
    if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
      sign = number.substr(0, 1);
      number.remove_prefix(1);
    }
    const std::size_t point = number.find('.');
    const std::string_view whole = number.substr(0, point);
    const std::vector<std::string_view> groups = text::split(whole, ',');
    bool indian = groups.size() >= 3 && groups.back().size() == 3 && groups.front().size() <= 2 &&
                  !groups.front().empty();
    for (std::size_t i = 0; indian && i < groups.size(); ++i) {
      indian = text::all_ascii_digits(groups[i]) &&
               (i == 0 || i + 1 == groups.size() || groups[i].size() == 2);
    }
    if (!indian) {
      out += word;
      continue;
    }
    std::string digits;
    for (std::string_view group : groups)
      digits += group;
    std::string regrouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) regrouped += ',';
      regrouped += digits[i];
    }
    out += std::string(sign) + regrouped +
           std::string(point == std::string_view::npos ? "" : number.substr(point));
  }
  return out;
}

bool in_check_list(const Transaction& tx) {
  return vocabulary::starts_with_any(vocabulary::kCheckListTitles,
                                     text::to_lower_letters(tx.section));
}

// The same check read twice: the same amount, and the list's row names the other's date or
// one of its words (the check number).
bool repeats(const Transaction& listed, const Transaction& row) {
  if (listed.amount_cents != row.amount_cents) return false;
  if (listed.date == row.date) return true;
  for (std::string_view word : text::split_whitespace(listed.description)) {
    for (std::string_view other : text::split_whitespace(row.description)) {
      if (word.size() >= 3 && word == other) return true;
    }
  }
  return false;
}

// A row of a check list that repeats a row read outside the list is dropped; a list that is
// the only place its checks are printed stays whole.
void drop_repeated_checks(std::vector<Transaction>& transactions) {
  std::vector<bool> matched(transactions.size(), false);
  std::vector<bool> dropped(transactions.size(), false);
  for (std::size_t i = 0; i < transactions.size(); ++i) {
    if (!in_check_list(transactions[i])) continue;
    for (std::size_t j = 0; j < transactions.size(); ++j) {
      if (matched[j] || in_check_list(transactions[j])) continue;
      if (repeats(transactions[i], transactions[j])) {
        matched[j] = dropped[i] = true;
        break;
      }
    }
  }
  std::vector<Transaction> kept;
  kept.reserve(transactions.size());
  for (std::size_t i = 0; i < transactions.size(); ++i) {
    if (dropped[i]) continue;
    kept.push_back(std::move(transactions[i]));
    kept.back().id = transaction_id(kept.size());
  }
  transactions = std::move(kept);
}

// A card prints what is owed; the statement speaks for the account holder, as a bank account
// does: a balance owed is negative, a charge is a debit, a payment or refund a credit.
void in_holders_terms(Balances& balances, std::vector<Transaction>& transactions) {
  const auto negate = [](std::optional<int64_t>& cents) {
    if (cents) cents = -*cents;
  };
  if (balances.opening) balances.opening->cents = -balances.opening->cents;
  if (balances.closing) balances.closing->cents = -balances.closing->cents;
  for (Transaction& tx : transactions) {
    tx.amount_cents = -tx.amount_cents;
    tx.direction = direction_of(tx.amount_cents);
    negate(tx.running_balance_cents);
  }
}

// A file of several accounts says which one was read and how to read the others.
std::optional<std::string> accounts_warning(std::size_t accounts, uint32_t account) {
  const std::string holds = "This PDF holds " + std::to_string(accounts) + " accounts; ";
  if (account > accounts && account > 1) {
    return "There is no account " + std::to_string(account) + " to read: this PDF holds " +
           std::to_string(accounts) + (accounts == 1 ? " account." : " accounts.");
  }
  if (accounts < 2) return std::nullopt;
  if (account > 1) return holds + "account " + std::to_string(account) + " was read.";
  return holds + "only the first one was read. To read another, give its number " +
         "(tallyvale-cli parse --account 2).";
}

// The last word of a text, and the text before it.
std::pair<std::string_view, std::string_view> split_last_word(std::string_view text) {
  text = text::trim(text);
  const std::size_t space = text.find_last_of(' ');
  if (space == std::string_view::npos) return {{}, text};
  return {text::trim(text.substr(0, space)), text.substr(space + 1)};
}

// The currency a cell's text ends with after an amount ("6.40 RUB"), lower-cased.
std::optional<std::string> currency_after_amount(std::string_view cell) {
  const auto [before, last] = split_last_word(cell);
  // Currencies are short words; most cells end in none.
  if (before.empty() || last.size() > 8 || !is_currency_word(last, false)) return std::nullopt;
  if (!parse_amount(split_last_word(before).second)) return std::nullopt;
  return text::to_lower_letters(last);
}

// Some statements print every amount with its currency after it ("6.40 RUB"). When most cells
// that end in an amount do so, the currency is dropped after each of them; a currency after a
// few amounts names foreign amounts in descriptions ("63.21 CAD") and stays.
void drop_currency_after_amounts(LineSet& line_set) {
  std::map<std::string, std::size_t> with_currency;
  std::size_t plain = 0;
  for (const StatementLine& line : line_set.lines) {
    for (const LineCell& cell : line.cells) {
      if (std::optional<std::string> currency = currency_after_amount(cell.text)) {
        ++with_currency[*currency];
      } else if (parse_amount(split_last_word(cell.text).second)) {
        ++plain;
      }
    }
  }
  const auto most =
      std::max_element(with_currency.begin(), with_currency.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  if (most == with_currency.end() || most->second < 2 || most->second <= plain) return;
  const auto drop = [&](std::string& text) {
    if (currency_after_amount(text) != most->first) return;
    text.erase(text.find_last_not_of(' ', text.find_last_of(' ')) + 1);
  };
  for (StatementLine& line : line_set.lines) {
    line.text.clear();
    for (LineCell& cell : line.cells) {
      drop(cell.text);
      line.text += (line.text.empty() ? "" : " ") + cell.text;
    }
  }
}

using TextRewrite = std::string (*)(std::string_view);

void rewrite_lines(LineSet& line_set, TextRewrite rewrite) {
  for (StatementLine& line : line_set.lines) {
    line.text = rewrite(line.text);
    for (LineCell& cell : line.cells)
      cell.text = rewrite(cell.text);
  }
}

// The rows' texts as printed again: each exchange, made twice, gives the text back.
void rewrite_rows(std::vector<Transaction>& transactions, TextRewrite rewrite) {
  for (Transaction& tx : transactions) {
    tx.raw_date = rewrite(tx.raw_date);
    tx.description = rewrite(tx.description);
    tx.payee = rewrite(tx.payee);
  }
}

// "23 / 06 / 2025", "23 / 06": a date printed with spaces around its slashes, joined again so
// that it is one word.
std::string joined_date_slashes(std::string_view text) {
  if (text.find(" / ") == std::string_view::npos) return std::string(text);
  const std::vector<std::string_view> words = text::split_whitespace(text);
  const auto number = [&](std::size_t at, std::size_t longest) {
    return at < words.size() && !words[at].empty() && words[at].size() <= longest &&
           text::all_ascii_digits(words[at]);
  };
  const auto slash = [&](std::size_t at) { return at < words.size() && words[at] == "/"; };
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!out.empty()) out += ' ';
    if (number(i, 2) && slash(i + 1) && number(i + 2, 2)) {
      out += std::string(words[i]) + "/" + std::string(words[i + 2]);
      i += 2;
      if (slash(i + 1) && number(i + 2, 4)) {
        out += "/" + std::string(words[i + 2]);
        i += 2;
      }
      continue;
    }
    out += words[i];
  }
  return out;
}

// Some PDFs place the cents of an amount as a word of their own ("702 .10"): joined again.
std::string joined_cents(std::string_view text) {
  const auto digit_at = [&](std::size_t at) {
    return at < text.size() && text::is_ascii_digit(text[at]);
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool split = text[i] == ' ' && i > 0 && digit_at(i - 1) && i + 1 < text.size() &&
                       text[i + 1] == '.' && digit_at(i + 2) && digit_at(i + 3) && !digit_at(i + 4);
    if (!split) out += text[i];
  }
  return out;
}

// The last running balance the rows print, as the closing balance of a statement that prints
// none of its own.
std::optional<Balance> last_running_balance(const ReadRecords& records) {
  for (auto tx = records.transactions.rbegin(); tx != records.transactions.rend(); ++tx) {
    if (!tx->running_balance_cents) continue;
    std::vector<PrintedSource> from;
    for (const RunningBalanceSource& printed : records.running_balances) {
      if (printed.page == tx->page && printed.line_index == tx->line_index) {
        from.push_back(printed.source);
      }
    }
    return derived_balance(*tx->running_balance_cents, "last running balance of the rows",
                           std::move(from));
  }
  return std::nullopt;
}

// A period without activity: no table and no row, and both balances printed, in two places,
// equal.
bool is_quiet_period(const StatementResult& statement) {
  const StatementMetadata& m = statement.metadata;
  if (!statement.transactions.empty() || !m.evidence || m.evidence->table_found) return false;
  if (!m.beginning_balance_source || !m.ending_balance_source) return false;
  const std::optional<PrintedSource>& opening = m.beginning_balance_source->printed;
  const std::optional<PrintedSource>& closing = m.ending_balance_source->printed;
  if (!opening || !closing) return false;
  const bool one_place = opening->page == closing->page && opening->amount == closing->amount;
  return !one_place && m.beginning_balance_cents == m.ending_balance_cents;
}

}  // namespace

StatementResult read_statement_carefully(const std::vector<PageSpan>& spans,
                                         std::string_view file_name, const ReadingChoices& choices,
                                         SpanAnchor anchor) {
  LineSet line_set = assemble_lines(without_vertical_text(spans), Orientation::kKeep, anchor);
  rewrite_lines(line_set, joined_cents);
  rewrite_lines(line_set, joined_date_slashes);
  drop_currency_after_amounts(line_set);
  rewrite_lines(line_set, us_grouped);
  // Dates printed day first and cents after a comma are read in the US forms, with day and
  // month, or dot and comma, exchanged in every such word; the rows get their texts back.
  const std::optional<ReadingLocale> locale = choices.locale;
  const bool day_first = locale ? *locale != ReadingLocale::kUs : reads_day_first(line_set.lines);
  const bool decimal_comma =
      locale ? *locale == ReadingLocale::kDayFirstComma : reads_decimal_comma(line_set.lines);
  if (day_first) rewrite_lines(line_set, swap_day_and_month);
  if (decimal_comma) {
    rewrite_lines(line_set, joined_thousands);
    rewrite_lines(line_set, swap_decimal_marks);
  }
  const std::vector<StatementLine>& lines = line_set.lines;
  HeaderFacts facts = extract_header_facts(lines);
  if (!facts.period) {
    facts.period = period_from_named_months(lines);
    if (!facts.period) facts.period = period_from_balance_dates(lines);
    if (!facts.period) facts.period = period_from_closing_date(lines);
    if (facts.period) facts.default_year = facts.period->end.year();
  }
  const bool card = choices.statement_type ? *choices.statement_type == StatementType::kCreditCard
                                           : is_card_statement(lines);
  BankProfile profile = choices.profile.value_or(detect_profile(lines));
  if (!choices.profile && profile == BankProfile::kAmex && !is_issued_by_amex(lines, card)) {
    profile = BankProfile::kUniversalAdaptive;
  }
  const uint32_t account = choices.account.value_or(1);
  RecordPass pass(facts.period, facts.default_year, profile, card, is_layout_less(lines), file_name,
                  account);
  ReadRecords records = pass.run(lines);
  // The first account's balances may stand in a summary above every table; a later account's
  // are printed among its own lines.
  Balances balances;
  // Totals of the rows count within the account read, when the file holds several.
  std::vector<PrintedTotal> totals;
  if (records.accounts.size() < 2) {
    totals = printed_totals(lines, 0, lines.size(), card);
  } else if (account <= records.accounts.size()) {
    const AccountLines& own = records.accounts[account - 1];
    totals = printed_totals(lines, own.first, own.end, card);
  }
  if (account == 1) {
    balances = find_balances(lines, facts.period, facts.default_year, card);
  } else if (account <= records.accounts.size()) {
    const AccountLines& own = records.accounts[account - 1];
    const std::vector<StatementLine> section(lines.begin() + static_cast<std::ptrdiff_t>(own.first),
                                             lines.begin() + static_cast<std::ptrdiff_t>(own.end));
    balances = find_balances(section, facts.period, facts.default_year, card);
    HeaderFacts section_facts = extract_header_facts(section);
    if (section_facts.account_last4 != kUnknownAccountLast4) {
      facts.account_last4 = std::move(section_facts.account_last4);
    }
  }
  if (day_first) rewrite_rows(records.transactions, swap_day_and_month);
  if (decimal_comma) rewrite_rows(records.transactions, swap_decimal_marks);
  drop_repeated_checks(records.transactions);
  const std::optional<std::string> rounded_total = use_exact_total(balances);
  if (card) in_holders_terms(balances, records.transactions);
  assign_fitids(records.transactions);

  // Without a printed closing balance the last printed running balance is the closing one.
  if (!balances.closing) balances.closing = last_running_balance(records);

  StatementResult result;
  StatementMetadata& metadata = result.metadata;
  metadata.file_name = std::string(file_name);
  metadata.bank_profile = profile;
  metadata.bank_name = std::string(profile_display_name(profile));
  metadata.account_label = std::move(facts.account_label);
  // The standard facts name every account they cannot name otherwise a checking account.
  if (card && metadata.account_label == kDefaultAccountLabel)
    metadata.account_label = "Credit Card";
  metadata.account_last4 = std::move(facts.account_last4);
  metadata.currency = std::move(facts.currency);
  metadata.statement_type = card ? StatementType::kCreditCard : StatementType::kBankAccount;
  if (facts.period) {
    metadata.period_start = format_date(facts.period->start);
    metadata.period_end = format_date(facts.period->end);
  } else if (!records.transactions.empty()) {
    const auto [first, last] = std::minmax_element(
        records.transactions.begin(), records.transactions.end(),
        [](const Transaction& a, const Transaction& b) { return a.date < b.date; });
    metadata.period_start = first->date;
    metadata.period_end = last->date;
  }
  if (balances.opening) {
    metadata.beginning_balance_cents = balances.opening->cents;
    metadata.beginning_balance_source = std::move(balances.opening->source);
  }
  if (balances.closing) {
    metadata.ending_balance_cents = balances.closing->cents;
    metadata.ending_balance_source = std::move(balances.closing->source);
  }
  metadata.page_count = line_set.page_count;
  metadata.filtered_noise_lines = line_set.filtered_noise_lines;
  metadata.evidence =
      ReadingEvidence{records.table_found || !records.transactions.empty(), std::move(totals)};
  result.transactions = std::move(records.transactions);
  if (is_quiet_period(result)) {
    result.warnings.emplace_back(kNoActivityWarning);
  } else if (result.transactions.empty()) {
    result.warnings.emplace_back(kNoTransactionsWarning);
  }
  if (!metadata.beginning_balance_cents || !metadata.ending_balance_cents) {
    result.warnings.emplace_back(kBalancesMissingWarning);
  }
  result.warnings.push_back(reading_warning(day_first, decimal_comma, card));
  if (rounded_total) result.warnings.push_back(*rounded_total);
  if (balances.unreadable_opening) {
    result.warnings.push_back("The opening balance is printed as \"" +
                              *balances.unreadable_opening +
                              "\", which is no amount; it was taken as " +
                              format_cents(*metadata.beginning_balance_cents) +
                              ", the closing balance less the summary's terms.");
  }
  for (const Transaction& tx : result.transactions) {
    const std::pair<uint32_t, uint32_t> at{tx.page, tx.line_index};
    if (std::find(records.no_such_day.begin(), records.no_such_day.end(), at) ==
        records.no_such_day.end()) {
      continue;
    }
    result.warnings.push_back("The row dated " + tx.raw_date + " on page " +
                              std::to_string(tx.page) + " names a day its month does not have; " +
                              "it is kept, dated " + tx.date + ". Check its date.");
  }
  if (std::optional<std::string> warning = accounts_warning(records.accounts.size(), account)) {
    result.warnings.push_back(std::move(*warning));
  }
  result.reconciliation = decide_reconciliation(result);
  return result;
}

}  // namespace tallyvale
