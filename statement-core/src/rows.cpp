// The row pass. Each line is tried as a summary box title, a section title, a column header
// row, a summary line, a transaction and finally as a continuation of the previous
// transaction; the first that fits decides.
#include "tallyvale/rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "tallyvale/amount.h"
#include "tallyvale/description_fields.h"
#include "tallyvale/fitid.h"
#include "tallyvale/text.h"
#include "tallyvale/vocabulary.h"

namespace tallyvale {

namespace {

using vocabulary::ColumnKind;
using vocabulary::SectionKind;

// A row's last amount this close to the balance column is its running balance.
constexpr double kBalanceColumnReach = 75;
// Without a balance column, a last amount this far right of the one before is a balance.
constexpr double kBalanceGap = 20;
// A line starting this far left of the description column is not part of a description.
constexpr double kContinuationIndentSlack = 25;

enum class Hint : uint8_t { kNone, kCredit, kDebit };

struct ColumnPosition {
  double right = 0;
  double centre = 0;
};

// What the last column header row announced.
struct ColumnLayout {
  std::optional<ColumnPosition> credit;
  std::optional<ColumnPosition> debit;
  std::optional<ColumnPosition> balance;
  std::optional<double> description_left;
  bool has_date = false;
  bool has_amount = false;
};

double centre_of(const LineCell& cell) {
  return (cell.x + cell.x_end) / 2;
}

ColumnPosition position_of(const LineCell& cell) {
  return {cell.x_end, centre_of(cell)};
}

// Right-aligned and centred columns both occur, so the nearer of the two alignments counts.
double distance_to(const LineCell& cell, const ColumnPosition& column) {
  return std::min(std::abs(cell.x_end - column.right), std::abs(centre_of(cell) - column.centre));
}

struct RowDate {
  CalendarDate date;
  std::string raw;
  std::string_view rest;  // the first cell after the date, trimmed
};

// At most the first three white-space separated tokens of a text; only these can hold a date.
struct LeadingTokens {
  std::array<std::string_view, 3> tokens;
  std::size_t count = 0;
};

LeadingTokens leading_tokens(std::string_view s) {
  LeadingTokens out;
  std::size_t pos = 0;
  while (out.count < out.tokens.size()) {
    while (std::size_t len = text::space_length_at(s, pos))
      pos += len;
    if (pos >= s.size()) break;
    const std::size_t start = pos;
    while (pos < s.size() && text::space_length_at(s, pos) == 0)
      ++pos;
    out.tokens[out.count++] = s.substr(start, pos - start);
  }
  return out;
}

std::string join_first(const LeadingTokens& leading, std::size_t count) {
  std::string joined;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) joined += ' ';
    joined += leading.tokens[i];
  }
  return joined;
}

// "Dec 15, 2026 ...", "Dec 15 ...", "12/15 ...": the longest reading wins, and only a date
// carrying its own year may take three tokens.
std::optional<RowDate> read_row_date(std::string_view first_cell,
                                     const std::optional<StatementPeriod>& period,
                                     int32_t default_year) {
  const std::string_view cell = text::trim_start(first_cell);
  const LeadingTokens leading = leading_tokens(cell);
  const auto rest_after = [&](std::size_t count) {
    const std::string_view last = leading.tokens[count - 1];
    const std::size_t end = static_cast<std::size_t>(last.data() - cell.data()) + last.size();
    return text::trim(cell.substr(end));
  };
  if (leading.count >= 3) {
    std::string raw = join_first(leading, 3);
    if (std::optional<CalendarDate> date = parse_date(raw)) {
      return RowDate{*date, std::move(raw), rest_after(3)};
    }
  }
  if (leading.count >= 2) {
    std::string raw = join_first(leading, 2);
    if (std::optional<CalendarDate> date = parse_row_date(raw, period, default_year)) {
      return RowDate{*date, std::move(raw), rest_after(2)};
    }
  }
  if (leading.count >= 1) {
    if (std::optional<CalendarDate> date =
            parse_row_date(leading.tokens[0], period, default_year)) {
      return RowDate{*date, std::string(leading.tokens[0]), rest_after(1)};
    }
  }
  return std::nullopt;
}

struct AmountCell {
  std::size_t index;  // into the line's cells
  ParsedAmount value;
};

// Amounts are read from the second cell onward: the first cell holds the date and description.
void collect_amount_cells(const StatementLine& line, std::vector<AmountCell>& out) {
  out.clear();
  for (std::size_t i = 1; i < line.cells.size(); ++i) {
    if (std::optional<ParsedAmount> amount = parse_amount(line.cells[i].text)) {
      out.push_back({i, *amount});
    }
  }
}

bool any_cell_is_amount(const StatementLine& line) {
  return std::any_of(line.cells.begin(), line.cells.end(),
                     [](const LineCell& cell) { return parse_amount(cell.text).has_value(); });
}

// Magnitude of parsed cents; parse_amount never yields the most negative value.
int64_t magnitude(int64_t cents) {
  return cents < 0 ? -cents : cents;
}

class RowPass {
 public:
  RowPass(BankProfile profile, const std::optional<StatementPeriod>& period, int32_t default_year,
          std::string_view source_file)
      : profile_(profile),
        period_(period),
        default_year_(default_year),
        source_file_(source_file) {}

  void read(const StatementLine& line) {
    const std::string_view t = text::trim(line.text);
    vocabulary::assign_lower(lower_, t);
    const std::string_view low = lower_;

    if (vocabulary::is_summary_box_title(low)) {
      interrupted_ = true;
      return;
    }
    if (read_section_header(line, t, low)) return;
    if (read_column_header(line)) return;
    // A dated line with an amount is read as a row whatever its words; only evidence makes it a
    // summary (read_transaction).
    if (vocabulary::is_summary_line(low) && !reads_as_transaction_row(line)) {
      if (vocabulary::is_closing_summary_line(low)) interrupted_ = true;
      return;
    }
    // After a summary box at the top of a statement nothing is read until a table starts.
    if (interrupted_ && !layout_seen_) return;
    if (read_transaction(line)) return;
    read_continuation(line, t, low);
  }

  std::vector<Transaction> take() { return std::move(transactions_); }
  bool table_found() const { return table_found_; }

 private:
  bool read_section_header(const StatementLine& line, std::string_view t, std::string_view low) {
    if (t.size() > vocabulary::kMaxSectionHeaderBytes) return false;
    if (low.starts_with(vocabulary::kTotalPrefix)) return false;
    const std::optional<SectionKind> kind = vocabulary::match_section(low, profile_);
    if (!kind) return false;
    // A dated row with an amount is a transaction even when its text names a section
    // ("12/05 MONTHLY SERVICE FEES 15.00"); reading it as a title would lose it.
    if (reads_as_transaction_row(line)) return false;
    section_ = std::string(t);
    section_lower_ = std::string(low);
    section_sum_ = 0;
    table_rows_ = 0;
    hint_ = *kind == SectionKind::kCredit  ? Hint::kCredit
            : *kind == SectionKind::kDebit ? Hint::kDebit
                                           : Hint::kNone;
    layout_seen_ = true;
    interrupted_ = false;
    return true;
  }

  bool reads_as_transaction_row(const StatementLine& line) {
    if (line.cells.empty()) return false;
    if (!read_row_date(line.cells[0].text, period_, default_year_)) return false;
    collect_amount_cells(line, amounts_);
    return !amounts_.empty();
  }

  bool read_column_header(const StatementLine& line) {
    if (line.cells.size() < 2) return false;
    ColumnLayout layout;
    std::size_t matched = 0;
    bool has_description = false;
    for (const LineCell& cell : line.cells) {
      vocabulary::assign_lower(cell_lower_, text::trim(cell.text));
      const std::optional<ColumnKind> kind = vocabulary::classify_column_header(cell_lower_);
      if (!kind) continue;
      ++matched;
      switch (*kind) {
        case ColumnKind::kDate:
          layout.has_date = true;
          break;
        case ColumnKind::kDescription:
          if (!has_description) layout.description_left = cell.x;
          has_description = true;
          break;
        case ColumnKind::kCredit:
          layout.credit = position_of(cell);
          break;
        case ColumnKind::kDebit:
          layout.debit = position_of(cell);
          break;
        case ColumnKind::kBalance:
          layout.balance = position_of(cell);
          break;
        case ColumnKind::kAmount:
          layout.has_amount = true;
          break;
      }
    }
    const bool has_money_column = layout.credit || layout.debit || layout.has_amount;
    if (!has_money_column || matched < 2 || !(layout.has_date || has_description)) return false;
    layout_ = layout;
    layout_seen_ = true;
    interrupted_ = false;
    table_found_ = true;
    table_rows_ = 0;
    return true;
  }

  bool read_transaction(const StatementLine& line) {
    std::optional<Transaction> tx = row_of(line);
    if (!tx) return false;
    vocabulary::assign_lower(cell_lower_, tx->description);
    if (vocabulary::is_summary_line(cell_lower_) && is_summary_row(*tx, cell_lower_)) {
      if (vocabulary::is_closing_summary_line(cell_lower_)) interrupted_ = true;
      return true;
    }
    layout_seen_ = true;
    interrupted_ = false;
    const int64_t amount = tx->amount_cents;
    (amount < 0 ? debits_ : credits_) += magnitude(amount);
    section_sum_ += magnitude(amount);
    ++table_rows_;
    table_found_ = true;
    transactions_.push_back(std::move(*tx));
    return true;
  }

  // Whether a dated row whose words read like a summary is one: its amount adds up the rows
  // above it (its section's, every credit, every debit or their difference), it is its table's
  // opening or closing balance, or it repeats a row already read.
  bool is_summary_row(const Transaction& tx, std::string_view lower_description) const {
    if (table_rows_ == 0 &&
        vocabulary::starts_with_any(vocabulary::kBeginningBalanceLabels, lower_description)) {
      return true;
    }
    if (table_rows_ > 0 &&
        vocabulary::starts_with_any(vocabulary::kEndingBalanceLabels, lower_description)) {
      return true;
    }
    const int64_t m = magnitude(tx.amount_cents);
    if (!transactions_.empty()) {
      const int64_t net = credits_ - debits_;
      if ((table_rows_ > 0 && m == section_sum_) || m == credits_ || m == debits_ ||
          m == magnitude(net)) {
        return true;
      }
    }
    return std::any_of(transactions_.begin(), transactions_.end(), [&](const Transaction& row) {
      return row.date == tx.date && row.amount_cents == tx.amount_cents &&
             row.description == tx.description;
    });
  }

  // The row a dated line with an amount gives, not yet kept.
  std::optional<Transaction> row_of(const StatementLine& line) {
    if (line.cells.empty()) return std::nullopt;
    std::optional<RowDate> row_date = read_row_date(line.cells[0].text, period_, default_year_);
    if (!row_date) return std::nullopt;
    collect_amount_cells(line, amounts_);
    if (amounts_.empty()) return std::nullopt;

    const AmountCell* amount = &amounts_.back();
    const AmountCell* balance = nullptr;
    if (amounts_.size() >= 2) {
      const AmountCell& last = amounts_.back();
      const AmountCell& before = amounts_[amounts_.size() - 2];
      if (is_balance(line.cells[last.index], line.cells[before.index])) {
        balance = &last;
        amount = &before;
      }
    }

    std::string description = describe(line, *row_date, amount->index, balance);
    if (description.empty()) {
      if (section_lower_.find(vocabulary::kCheckSectionWord) == std::string::npos) {
        return std::nullopt;
      }
      description = std::string(vocabulary::kCheckPaidDescription);
    }

    Transaction tx;
    tx.id = transaction_id(transactions_.size() + 1);
    tx.page = line.page;
    tx.line_index = line.line_index;
    tx.date = format_date(row_date->date);
    tx.raw_date = std::move(row_date->raw);
    tx.payee = payee_from_description(description);
    DescriptionIds ids = extract_description_ids(description);
    tx.check_number = std::move(ids.check_number);
    tx.reference = std::move(ids.reference);
    tx.description = std::move(description);
    tx.section = section_;
    tx.amount_cents = signed_amount(line.cells[amount->index], amount->value);
    tx.direction = direction_of(tx.amount_cents);
    if (balance) tx.running_balance_cents = balance->value.cents;
    tx.source_file = std::string(source_file_);
    tx.source = PrintedSource{line.page, line_box(line), line.cells[amount->index].box};
    return tx;
  }

  bool is_balance(const LineCell& last, const LineCell& before) const {
    if (layout_.balance && distance_to(last, *layout_.balance) < kBalanceColumnReach) return true;
    return last.x - before.x_end > kBalanceGap;
  }

  // Columns decide first, then the amount's own sign, then the section, then the profile.
  int64_t signed_amount(const LineCell& cell, const ParsedAmount& amount) const {
    const int64_t m = magnitude(amount.cents);
    if (layout_.credit && layout_.debit) {
      return distance_to(cell, *layout_.debit) < distance_to(cell, *layout_.credit) ? -m : m;
    }
    if (amount.sign_marked) return amount.sign == -1 ? -m : m;
    if (hint_ == Hint::kDebit) return -m;
    if (hint_ == Hint::kCredit) return m;
    // A card statement lists charges unsigned; a bank statement lists deposits unsigned.
    return profile_ == BankProfile::kAmex ? -m : m;
  }

  static std::string describe(const StatementLine& line, const RowDate& row_date,
                              std::size_t amount_index, const AmountCell* balance) {
    std::string description(row_date.rest);
    for (std::size_t i = 1; i < line.cells.size(); ++i) {
      if (i == amount_index || (balance && i == balance->index)) continue;
      const std::string_view piece = text::trim(line.cells[i].text);
      if (piece.empty()) continue;
      if (!description.empty()) description += ' ';
      description += piece;
    }
    return std::string(text::trim(description));
  }

  void read_continuation(const StatementLine& line, std::string_view t, std::string_view low) {
    if (interrupted_ || transactions_.empty() || line.cells.empty() || t.empty()) return;
    if (vocabulary::is_summary_line(low) || vocabulary::is_non_continuation_line(low)) return;
    if (any_cell_is_amount(line)) return;
    if (layout_.description_left &&
        *layout_.description_left - line.cells[0].x > kContinuationIndentSlack) {
      return;
    }
    Transaction& last = transactions_.back();
    // Wider arithmetic, so the last possible page number has no "next page" that wraps to 0.
    const uint64_t page = line.page;
    if (page != last.page && page != uint64_t{last.page} + 1) return;
    if (!last.description.empty()) last.description += ' ';
    last.description += t;
    // A description running onto the next page keeps the box of its own page's lines.
    if (last.source && line.page == last.page) {
      last.source->line = united_box(last.source->line, line_box(line));
    }
    if (!last.reference) last.reference = extract_reference(t);
    if (!last.check_number) last.check_number = extract_check_number(t);
  }

  BankProfile profile_;
  const std::optional<StatementPeriod>& period_;
  int32_t default_year_;
  std::string_view source_file_;

  std::string section_{vocabulary::kDefaultSectionName};
  std::string section_lower_ = text::to_lower_ascii(vocabulary::kDefaultSectionName);
  Hint hint_ = Hint::kNone;
  ColumnLayout layout_;
  bool interrupted_ = false;
  bool layout_seen_ = false;
  bool table_found_ = false;
  std::vector<Transaction> transactions_;
  // What the rows read so far add up to, for telling a printed total from a row.
  int64_t credits_ = 0;
  int64_t debits_ = 0;
  int64_t section_sum_ = 0;     // magnitudes of the current section's rows
  std::size_t table_rows_ = 0;  // rows since the current table or section began

  // Scratch buffers reused across lines.
  std::string lower_;
  std::string cell_lower_;
  std::vector<AmountCell> amounts_;
};

}  // namespace

ExtractedRows extract_rows(const std::vector<StatementLine>& lines, BankProfile profile,
                           const std::optional<StatementPeriod>& period, int32_t default_year,
                           std::string_view source_file) {
  RowPass pass(profile, period, default_year, source_file);
  for (const StatementLine& line : lines) {
    if (!line.is_noise) pass.read(line);
  }
  ExtractedRows rows;
  rows.table_found = pass.table_found();
  rows.transactions = pass.take();
  assign_fitids(rows.transactions);
  if (period) {
    rows.period_start = format_date(period->start);
    rows.period_end = format_date(period->end);
  } else if (!rows.transactions.empty()) {
    // Document order, not earliest and latest: the rows' own order is the statement's.
    rows.period_start = rows.transactions.front().date;
    rows.period_end = rows.transactions.back().date;
  }
  return rows;
}

}  // namespace tallyvale
