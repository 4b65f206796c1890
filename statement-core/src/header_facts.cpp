// The header pass: every fact is looked for on every line until found, each independently.
#include "tallyvale/header_facts.h"

#include <algorithm>
#include <iterator>
#include <span>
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

// A line's cells joined by single spaces and lower-cased letter by letter, with where each
// cell starts, so that a position in the text names a cell and a place in it.
struct LineText {
  std::string joined;
  std::string lower;
  std::vector<std::size_t> cell_starts;
};

LineText line_text_of(const StatementLine& line) {
  std::string joined;
  std::vector<std::size_t> starts;
  for (const LineCell& cell : line.cells) {
    if (!starts.empty()) joined += ' ';
    starts.push_back(joined.size());
    joined += cell.text;
  }
  std::string lower = text::to_lower_letters(joined);
  return {std::move(joined), std::move(lower), std::move(starts)};
}

struct PlacedAmount {
  ParsedAmount value;
  std::size_t begin = 0;  // in the line's joined text
  SourceBox box;
};

// The amount nearest the right end of [begin, end) of the line's joined text: cells from last
// to first, each whole when it lies inside, then word by word from its end.
std::optional<PlacedAmount> rightmost_amount_in(const StatementLine& line, const LineText& text,
                                                std::size_t begin, std::size_t end) {
  for (std::size_t i = line.cells.size(); i-- > 0;) {
    const LineCell& cell = line.cells[i];
    const std::size_t cell_begin = text.cell_starts[i];
    const std::size_t cell_end = cell_begin + cell.text.size();
    if (cell_begin >= end || cell_end <= begin) continue;
    if (cell_begin >= begin && cell_end <= end) {
      if (std::optional<ParsedAmount> whole = parse_amount(cell.text)) {
        return PlacedAmount{*whole, cell_begin, cell.box};
      }
    }
    const std::vector<std::string_view> words = text::split_whitespace(cell.text);
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
      const std::size_t word_begin =
          cell_begin + static_cast<std::size_t>(it->data() - cell.text.data());
      if (word_begin < begin || word_begin + it->size() > end) continue;
      if (std::optional<ParsedAmount> amount = parse_amount(*it)) {
        return PlacedAmount{*amount, word_begin, word_box(cell, *it)};
      }
    }
  }
  return std::nullopt;
}

std::size_t cell_of(const LineText& text, std::size_t position) {
  const auto after = std::upper_bound(text.cell_starts.begin(), text.cell_starts.end(), position);
  return static_cast<std::size_t>(after - text.cell_starts.begin()) - 1;
}

enum class LabelKind : uint8_t { kBeginning, kEnding, kNotBalance };

struct LabelAt {
  std::size_t begin = 0;
  std::size_t end = 0;
  LabelKind kind = LabelKind::kNotBalance;

  bool operator<(const LabelAt& other) const { return begin < other.begin; }
};

// Every label of the line, balances' and others', in the order they are printed.
std::vector<LabelAt> labels_on(std::string_view lower) {
  std::vector<LabelAt> labels;
  auto add_every = [&](std::span<const std::string_view> words, LabelKind kind) {
    for (std::string_view word : words) {
      for (std::size_t pos = lower.find(word); pos != std::string_view::npos;
           pos = lower.find(word, pos + 1)) {
        labels.push_back({pos, pos + word.size(), kind});
      }
    }
  };
  add_every(vocabulary::kBeginningBalanceLabels, LabelKind::kBeginning);
  add_every(vocabulary::kEndingBalanceLabels, LabelKind::kEnding);
  for (std::string_view word : vocabulary::kNotBalanceLabels) {
    for (std::size_t pos = vocabulary::find_word(lower, word); pos != std::string_view::npos;
         pos = vocabulary::find_word(lower, word, pos + 1)) {
      labels.push_back({pos, pos + word.size(), LabelKind::kNotBalance});
    }
  }
  std::sort(labels.begin(), labels.end());
  return labels;
}

struct FoundBalance {
  int64_t cents = 0;
  PrintedSource source;
};

// The balance of `kind` on the line: the value after its own label and before the next label.
// A balance label inside a label that is no balance ("minimum payment due on the new balance"),
// with no value between them in the same cell, is that label's words.
std::optional<FoundBalance> balance_on(const StatementLine& line, const LineText& text,
                                       const std::vector<LabelAt>& labels, LabelKind kind) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const LabelAt& label = labels[i];
    if (label.kind != kind) continue;
    const bool inside_other =
        std::any_of(labels.begin(), labels.begin() + i, [&](const LabelAt& o) {
          return o.kind == LabelKind::kNotBalance && o.end <= label.begin &&
                 cell_of(text, o.begin) == cell_of(text, label.begin) &&
                 !rightmost_amount_in(line, text, o.end, label.begin);
        });
    if (inside_other) continue;
    std::size_t end = text.lower.size();
    for (std::size_t j = i + 1; j < labels.size(); ++j) {
      if (labels[j].begin >= label.end) {
        end = labels[j].begin;
        break;
      }
    }
    if (std::optional<PlacedAmount> amount = rightmost_amount_in(line, text, label.end, end)) {
      return FoundBalance{amount->value.cents,
                          PrintedSource{line.page, line_box(line), amount->box}};
    }
  }
  return std::nullopt;
}

// Where a total's label may start: the line's first word, or its second after a date.
std::optional<std::size_t> label_start(std::string_view lower,
                                       const std::optional<StatementPeriod>& period,
                                       int32_t default_year) {
  const std::vector<std::string_view> words = text::split_whitespace(lower);
  if (words.empty()) return std::nullopt;
  std::size_t first = 0;
  if (parse_row_date(words[0], period, default_year)) {
    if (words.size() < 2) return std::nullopt;
    first = 1;
  }
  // Only a line whose first word opens a total's label is read further.
  const std::string_view word = words[first];
  const bool opens = std::any_of(
      std::begin(vocabulary::kAccountTotalLabels), std::end(vocabulary::kAccountTotalLabels),
      [word](const vocabulary::TotalLabel& entry) {
        return entry.label.starts_with(word) &&
               (entry.label.size() == word.size() || entry.label[word.size()] == ' ');
      });
  if (!opens) return std::nullopt;
  return static_cast<std::size_t>(word.data() - lower.data());
}

// A total of the rows: a whole label of kAccountTotalLabels from `start` up to the line's last
// value. A number of items printed before the value is no part of the label ("Deposits and
// additions 3 1,500.00").
std::optional<PrintedTotal> printed_total_on(const StatementLine& line, const LineText& text,
                                             std::size_t start) {
  const std::optional<PlacedAmount> amount =
      rightmost_amount_in(line, text, start, text.lower.size());
  if (!amount || amount->begin < start) return std::nullopt;
  std::string_view label =
      text::trim(std::string_view(text.joined).substr(start, amount->begin - start));
  for (bool trimmed = true; trimmed && !label.empty();) {
    trimmed = false;
    const std::size_t last_space = label.find_last_of(' ');
    const std::string_view last_word =
        last_space == std::string_view::npos ? label : label.substr(last_space + 1);
    if (label.back() == ':' || label.back() == '$') {
      label = text::trim(label.substr(0, label.size() - 1));
      trimmed = true;
    } else if (last_space != std::string_view::npos && text::all_ascii_digits(last_word)) {
      label = text::trim(label.substr(0, last_space));
      trimmed = true;
    }
  }
  const std::optional<PrintedTotalKind> kind =
      vocabulary::account_total_kind(text::to_lower_letters(label));
  if (!kind) return std::nullopt;
  const int64_t cents = amount->value.cents;
  return PrintedTotal{*kind, cents < 0 ? -cents : cents, std::string(label),
                      PrintedSource{line.page, line_box(line), amount->box}};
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

    const bool beginning =
        !facts.beginning_balance_cents && vocabulary::is_beginning_balance_label(lower);
    const bool ending = !facts.ending_balance_cents && vocabulary::is_ending_balance_label(lower);
    const int32_t year = facts.period ? facts.period->end.year() : kDefaultStatementYear;
    const std::optional<std::size_t> total_start = label_start(lower, facts.period, year);
    if (!beginning && !ending && !total_start) continue;
    const LineText text = line_text_of(line);
    if (beginning || ending) {
      const std::vector<LabelAt> labels = labels_on(text.lower);
      if (std::optional<FoundBalance> found =
              beginning ? balance_on(line, text, labels, LabelKind::kBeginning) : std::nullopt) {
        facts.beginning_balance_cents = found->cents;
        facts.beginning_balance_source = found->source;
      }
      if (std::optional<FoundBalance> found =
              ending ? balance_on(line, text, labels, LabelKind::kEnding) : std::nullopt) {
        facts.ending_balance_cents = found->cents;
        facts.ending_balance_source = found->source;
      }
    }
    if (total_start) {
      const std::optional<std::size_t> start = label_start(text.lower, facts.period, year);
      if (std::optional<PrintedTotal> printed =
              start ? printed_total_on(line, text, *start) : std::nullopt) {
        facts.printed_totals.push_back(std::move(*printed));
      }
    }
  }
  if (facts.period) facts.default_year = facts.period->end.year();
  return facts;
}

}  // namespace tallyvale
