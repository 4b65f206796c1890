// Bank layouts: each prints the same statement model with its bank's furniture, boxes, column
// positions, date and money styles and text operators, flowing the tables over as many pages as
// they need.
#include "statement_layout.h"

#include <array>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace samplegen {
namespace {

constexpr double kLeftMargin = 36;
constexpr double kRightMargin = 576;
// Table rows never reach the band where page footers repeat.
constexpr double kBodyBottom = 676;

// Indexed by month minus one in `month_name`. `at()` throws `std::out_of_range` for a month
// outside 1..12 instead of reading past the array.
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Pads to at least two digits: 3 gives "03", 11 stays "11", and wider numbers print in full
// because the buffer holds any int.
std::string two_digits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// Month 11 maps to index 10, "November". A `Day` whose month is 0 or 13 throws `out_of_range`
// through `at()`.
const char* month_name(const Day& day) {
  return kMonthNames.at(static_cast<size_t>(day.month - 1));
}

// Takes the first three letters of the full name, so November gives "Nov" and May stays "May".
std::string short_month(const Day& day) {
  return std::string(month_name(day)).substr(0, 3);
}

// "11/03"
std::string month_slash_day(const Day& day) {
  // Both parts are zero-padded, so month 11, day 3 gives "11/03".
  return two_digits(day.month) + "/" + two_digits(day.day);
}

// "10/3", as Wells Fargo prints row dates
std::string bare_month_slash_day(const Day& day) {
  // Neither part is padded, so month 10, day 3 gives "10/3".
  return std::to_string(day.month) + "/" + std::to_string(day.day);
}

// "November 01, 2026" with `pad_day`, else "November 1, 2026"
std::string long_date(const Day& day, bool pad_day) {
  // The year is always printed unpadded. Only the day's padding depends on `pad_day`, so day 1
  // becomes "01" or "1".
  return std::string(month_name(day)) + " " +
         (pad_day ? two_digits(day.day) : std::to_string(day.day)) + ", " +
         std::to_string(day.year);
}

// "01/31/2026"
std::string numeric_date(const Day& day) {
  // Reuses the padded month/day and appends the year: month 1, day 31, year 2026 gives
  // "01/31/2026".
  return month_slash_day(day) + "/" + std::to_string(day.year);
}

// Chooses whether `money()` puts a dollar sign after any minus sign.
enum class Dollar { kNone, kSign };

// "1,234.56", "-1,234.56", "$1,234.56" or "-$1,234.56".
std::string money(int64_t cents, Dollar dollar = Dollar::kNone) {
  // The sign is printed separately from the magnitude, so the minus sign always comes before the
  // dollar sign. Trace for -123456 with kSign: magnitude 123456, whole part "1234", cents 56,
  // giving "-$1,234.56".
  const bool negative = cents < 0;
  // The magnitude is negated in unsigned arithmetic, and digits are then built from this unsigned
  // value only.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string whole = std::to_string(magnitude / 100);
  // Commas go in from the right every three digits. i starts at size minus 3 and stops before 0,
  // so "123" gets none, while "1234567" gets commas at 4 then 1, giving "1,234,567". Zero cents
  // prints as "0.00".
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) {
    whole.insert(static_cast<size_t>(i), ",");
  }
  return std::string(negative ? "-" : "") + (dollar == Dollar::kSign ? "$" : "") + whole + "." +
         two_digits(static_cast<int>(magnitude % 100));
}

// Layouts use this where the column or section title carries the sign, so debits print without a
// minus sign.
int64_t magnitude(int64_t cents) {
  return cents < 0 ? -cents : cents;
}

// Upper-cases ASCII letters only. Every other byte, including non-ASCII, passes through unchanged.
// The scan layout uses it for its period line and product name.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// "Deposits and other credits" -> "deposits and other credits", but "ATM and ..." stays.
std::string lower_first_word(std::string text) {
  // Lowers the first letter only when a capital is followed by a lowercase letter. Labels that
  // open with an acronym, such as "ATM", keep their case, and strings shorter than two characters
  // are returned unchanged.
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

// Page 2 of 3 gives "Page 2 of 3". Callers pass 1-based page numbers.
std::string page_of(uint32_t page, uint32_t pages) {
  return "Page " + std::to_string(page) + " of " + std::to_string(pages);
}

// ---- The printed ledger: balances as the statement shows them. ----

struct Ledger {
  // Holds one entry per row, counting through all sections in order. Index i is the i-th row
  // overall, not within its section, and from `altered_balances->from_row` onward each entry
  // includes the delta.
  std::vector<int64_t> printed_balances;  // per row, document order
  // This ending includes the altered delta whenever `altered_balances` is set, so it can differ
  // from `computed_ending_cents`.
  int64_t printed_ending = 0;
  // A row with amount zero counts as a credit, because the split tests `>= 0`.
  int64_t credits = 0;
  // Layouts print this magnitude directly in debit columns, or negate it again to show a negative
  // withdrawals total.
  int64_t debits = 0;  // a positive magnitude
  // Together the two counts always equal `transaction_count`, because every row falls on exactly
  // one side.
  size_t credit_count = 0;
  size_t debit_count = 0;
};

// Walks every row once in section order, keeping a running total from the beginning balance.
// Example: beginning 10000, rows +500, -200, -300, altered from row 1 by +1000. Running totals are
// 10500, 10300, 10000, printed as 10500, 11300, 11000. The printed ending is 11000, credits are
// 500 over one row, and debits are 500 over two rows.
Ledger make_ledger(const StatementData& statement) {
  Ledger ledger;
  int64_t running = statement.beginning_cents;
  size_t index = 0;
  const auto& altered = statement.altered_balances;
  for (const Section& section : statement.sections) {
    for (const Row& row : section.rows) {
      running += row.amount_cents;
      // `index` is document-wide, so `from_row` counts across section boundaries, not within the
      // current section.
      const bool off = altered.has_value() && index >= altered->from_row;
      ledger.printed_balances.push_back(running + (off ? altered->delta_cents : 0));
      if (row.amount_cents >= 0) {
        ledger.credits += row.amount_cents;
        ++ledger.credit_count;
      } else {
        ledger.debits -= row.amount_cents;
        ++ledger.debit_count;
      }
      ++index;
    }
  }
  // The delta is added to the ending whenever `altered` is present, even when `from_row` lies past
  // the last row and no printed row balance shifted.
  ledger.printed_ending = running + (altered.has_value() ? altered->delta_cents : 0);
  return ledger;
}

// Returns the signed sum of the section's rows, so a section of withdrawals totals negative.
// Layouts whose section titles imply the sign wrap it in `magnitude()`.
int64_t section_total(const Section& section) {
  int64_t total = 0;
  for (const Row& row : section.rows)
    total += row.amount_cents;
  return total;
}

// ---- Flowing lines over pages. ----

enum class Decoration { kNone, kRuleBelow, kShade };

// One run of text at position x. With `Align::kRight`, the callers here pass the column's right
// edge, such as `kRightMargin`, as x.
struct Cell {
  double x = 0;
  std::string text;
  Font font = Font::kHelvetica;
  double size = 9;
  Align align = Align::kLeft;
};

// `advance` is relative, and `paginate` ignores it for the first line of a block that opens a
// page.
struct FlowLine {
  double advance = 0;  // baseline distance from the line above
  std::vector<Cell> cells;
  Decoration decoration = Decoration::kNone;
};

// Lines that stay on one page together.
using Block = std::vector<FlowLine>;

// A line fixed to an absolute baseline, set by `paginate` in page units that grow downward.
struct PlacedLine {
  double top = 0;
  FlowLine line;
};

// Page 1 starts lower than later pages because its first-page boxes sit above the body. The scan
// layout raises `bottom` to match its lower footer.
struct Frame {
  double first_page_top = 0;  // baseline of the first body line on page 1
  double next_page_top = 0;   // and on later pages
  double bottom = kBodyBottom;
};

// Places blocks in order and never splits one. Each block is first tried below the last line on
// the current page. If its last baseline would pass `frame.bottom`, the whole block moves to a new
// page starting at `next_page_top`. The result always has at least one page, and with no blocks
// that page is empty.
std::vector<std::vector<PlacedLine>> paginate(const std::vector<Block>& blocks,
                                              const Frame& frame) {
  std::vector<std::vector<PlacedLine>> pages(1);
  double page_top = frame.first_page_top;
  for (const Block& block : blocks) {
    // On a fresh page, the block's first line sits exactly at `page_top` and its own advance is
    // dropped. Otherwise it sits one advance below the last placed line. Example: last line at 300
    // and a block with advances 13 and 10.5 gives tops 313 and 323.5.
    auto place = [&](bool fresh_page) {
      std::vector<PlacedLine> placed;
      // `pages.back().back()` is only read when the current page already has lines, which is how
      // `fresh_page` is chosen at the calls below. Each block must hold at least one line, because
      // `front()` and `back()` are read.
      double top = fresh_page ? page_top : pages.back().back().top + block.front().advance;
      for (size_t i = 0; i < block.size(); ++i) {
        if (i > 0) top += block[i].advance;
        placed.push_back(PlacedLine{.top = top, .line = block[i]});
      }
      return placed;
    };
    // On page 1 the very first block finds the page empty, so it starts exactly at
    // `first_page_top` whatever its advance.
    std::vector<PlacedLine> placed = place(pages.back().empty());
    // Only the block's last baseline is compared with the bottom, so every line of a block that
    // fits lies above it.
    if (placed.back().top > frame.bottom) {
      // If a block overflows even when it starts an empty page, no later page could hold it, so
      // this throws instead of adding pages without end.
      if (pages.back().empty()) throw std::logic_error("a block is taller than a page");
      pages.emplace_back();
      // `page_top` changes before the block is re-placed, so the retried block starts at
      // `next_page_top`. Later blocks on that page chain from their predecessor instead.
      page_top = frame.next_page_top;
      placed = place(true);
    }
    pages.back().insert(pages.back().end(), placed.begin(), placed.end());
  }
  return pages;
}

// Every cell of one line shares the same baseline, `top`.
void draw(Page& page, double top, const std::vector<Cell>& cells) {
  for (const Cell& cell : cells)
    page.text(cell.x, top, cell.font, cell.size, cell.text, cell.align);
}

// The shade is drawn before the text so the text stays on top. Its band height follows the first
// cell's size, or 9 for an empty line. Example: size 9 at top 330 gives a band from 320 to 334,
// 548 wide from x 32.
void draw(Page& page, const PlacedLine& placed) {
  const FlowLine& line = placed.line;
  if (line.decoration == Decoration::kShade) {
    const double size = line.cells.empty() ? 9 : line.cells.front().size;
    page.shade(kLeftMargin - 4, placed.top - size - 1, kRightMargin - kLeftMargin + 8, size + 5,
               0.88);
  }
  draw(page, placed.top, line.cells);
  if (line.decoration == Decoration::kRuleBelow) {
    // The rule spans the text column exactly and sits 3.5 units below the line's baseline.
    page.rule(kLeftMargin, kRightMargin, placed.top + 3.5);
  }
}

using PageFurniture = std::function<void(Page&, uint32_t page, uint32_t pages)>;

// Pages in reading order: header band, first-page boxes, body, footer.
std::vector<Page> assemble(const StatementData& statement, TextOperators operators,
                           const std::vector<Block>& body, const Frame& frame,
                           const PageFurniture& header, const std::function<void(Page&)>& first,
                           const PageFurniture& footer) {
  // Pagination runs before any drawing, so the total page count is known when the first "Page n of
  // m" footer is written.
  const auto placed_pages = paginate(body, frame);
  const auto pages_count = static_cast<uint32_t>(placed_pages.size());
  // Each statement declares its page count, and a mismatch throws with the file name. A change to
  // coordinates, advances or table rows that moves a page break therefore stops generation instead
  // of producing a different page count.
  if (pages_count != statement.expected_pages) {
    throw std::logic_error(statement.file_name + " lays out on " + std::to_string(pages_count) +
                           " pages, expected " + std::to_string(statement.expected_pages));
  }
  std::vector<Page> pages;
  // Each page is drawn in a fixed order: header, the first-page boxes on index 0 only, body lines,
  // then footer. Header and footer receive 1-based page numbers.
  for (uint32_t index = 0; index < pages_count; ++index) {
    Page page(operators);
    header(page, index + 1, pages_count);
    if (index == 0) first(page);
    for (const PlacedLine& placed : placed_pages[index])
      draw(page, placed);
    footer(page, index + 1, pages_count);
    pages.push_back(std::move(page));
  }
  return pages;
}

// Cell builders default to 9-point Helvetica. `bold` and `bold_right` only swap in the bold font.
Cell left(double x, std::string text, double size = 9, Font font = Font::kHelvetica) {
  return Cell{.x = x, .text = std::move(text), .font = font, .size = size, .align = Align::kLeft};
}

Cell right(double x, std::string text, double size = 9, Font font = Font::kHelvetica) {
  return Cell{.x = x, .text = std::move(text), .font = font, .size = size, .align = Align::kRight};
}

Cell bold(double x, std::string text, double size = 9) {
  return left(x, std::move(text), size, Font::kHelveticaBold);
}

Cell bold_right(double x, std::string text, double size = 9) {
  return right(x, std::move(text), size, Font::kHelveticaBold);
}

// A table row and its notes, one block so that notes never open a page.
Block row_block(double advance, std::vector<Cell> cells, const Row& row, double notes_x,
                double note_size, double note_advance) {
  // Notes all share `notes_x`, `note_size` and `note_advance`. Because a block is never split, a
  // row with many notes moves to the next page together with them.
  Block block{FlowLine{.advance = advance, .cells = std::move(cells)}};
  for (const std::string& note : row.notes) {
    block.push_back(FlowLine{.advance = note_advance, .cells = {left(notes_x, note, note_size)}});
  }
  return block;
}

// Keeps a section's heading lines on the page of its first row.
void prepend(Block heading, std::vector<Block>& blocks, Block first_row) {
  // The heading lines and the first row become one block, so a heading never ends a page without
  // its first row. The first row's advance then counts from the last heading line.
  heading.insert(heading.end(), first_row.begin(), first_row.end());
  blocks.push_back(std::move(heading));
}

// ---- Chase ----

constexpr double kChaseDescriptionX = 94;

// Prints the period right-aligned, with the account number one line below it at `size` plus 4.
// With size 8 the lines sit at 36 and 48, on every page.
void chase_header(const StatementData& statement, Page& page, double size) {
  const std::string period =
      long_date(statement.period_start, true) + " through " + long_date(statement.period_end, true);
  page.text(kRightMargin, 36, Font::kHelvetica, size, period, Align::kRight);
  page.text(kRightMargin, 36 + size + 4, Font::kHelvetica, size,
            "Account Number: " + statement.account_number, Align::kRight);
}

// Both footer lines lie below `kBodyBottom`, so body rows never overlap them. The bank line is one
// point smaller than the page number.
void chase_footer(Page& page, uint32_t number, uint32_t pages, double size) {
  page.text(kRightMargin, 746, Font::kHelvetica, size, page_of(number, pages), Align::kRight);
  page.text(kLeftMargin, 758, Font::kHelvetica, size - 1, "JPMorgan Chase Bank, N.A. Member FDIC");
}

// Draws the fixed first-page boxes: sender, service lines, holder address, product line and a
// summary table. `detail` picks the summary's middle rows: credit and debit totals from the ledger
// when true, or one row per section when false.
void chase_first_page(const StatementData& statement, const Ledger& ledger, Page& page,
                      bool detail) {
  const double s = 8;
  page.text(kLeftMargin, 64, Font::kHelveticaBold, s, "JPMorgan Chase Bank, N.A.");
  page.text(kLeftMargin, 74, Font::kHelvetica, s, "P O Box 182051");
  page.text(kLeftMargin, 84, Font::kHelvetica, s, "Columbus, OH 43218-2051");
  const std::array<const char*, 5> service = {
      "CUSTOMER SERVICE INFORMATION", "Web site: Chase.com", "Service Center: 1-800-242-7338",
      "Deaf and Hard of Hearing: 1-800-242-7383", "International Calls: 1-713-262-1679"};
  // Service lines run 10 units apart from 112, with only the first in bold.
  for (size_t i = 0; i < service.size(); ++i) {
    page.text(380, 112 + 10.0 * static_cast<double>(i),
              i == 0 ? Font::kHelveticaBold : Font::kHelvetica, s, service[i]);
  }
  page.text(kLeftMargin, 112, Font::kHelveticaBold, s, statement.holder.name);
  // Address lines step 10 units down from 122, under the holder's name.
  for (size_t i = 0; i < statement.holder.address.size(); ++i) {
    page.text(kLeftMargin, 122 + 10.0 * static_cast<double>(i), Font::kHelvetica, s,
              statement.holder.address[i]);
  }
  page.text(kLeftMargin, 182, Font::kHelveticaBold, 11, statement.product);
  page.rule(kLeftMargin, kRightMargin, 188, 1);

  page.shade(kLeftMargin - 4, 198, kRightMargin - kLeftMargin + 8, 14, 0.88);
  page.text(kLeftMargin, 208, Font::kHelveticaBold, 9, "CHECKING SUMMARY");
  page.text(430, 222, Font::kHelveticaBold, s, "INSTANCES", Align::kRight);
  page.text(kRightMargin, 222, Font::kHelveticaBold, s, "AMOUNT", Align::kRight);
  // `summary_row` moves `top` down 12 after each row, so rows stack from 236 in call order.
  double top = 236;
  auto summary_row = [&](const std::string& label, const std::string& count,
                         const std::string& amount, Font font) {
    page.text(kLeftMargin, top, font, 9, label);
    // An empty count leaves the INSTANCES column blank, as for the beginning balance.
    if (!count.empty()) page.text(430, top, font, 9, count, Align::kRight);
    page.text(kRightMargin, top, font, 9, amount, Align::kRight);
    top += 12;
  };
  summary_row("Beginning Balance", "", money(statement.beginning_cents, Dollar::kSign),
              Font::kHelvetica);
  // With `detail`, the counts and totals come from the ledger's split by sign. Otherwise each
  // section prints its row count and signed total, so a withdrawals section shows a negative
  // amount.
  if (detail) {
    summary_row("Deposits and Additions", std::to_string(ledger.credit_count),
                money(ledger.credits), Font::kHelvetica);
    summary_row("Withdrawals", std::to_string(ledger.debit_count), money(-ledger.debits),
                Font::kHelvetica);
  } else {
    for (const Section& section : statement.sections) {
      summary_row(section.summary_label, std::to_string(section.rows.size()),
                  money(section_total(section)), Font::kHelvetica);
    }
  }
  // The ending row's count is the number of rows across all sections. Its amount is the printed
  // ending, which includes any altered delta.
  summary_row("Ending Balance", std::to_string(ledger.credit_count + ledger.debit_count),
              money(ledger.printed_ending, Dollar::kSign), Font::kHelveticaBold);
}

// Builds one table per section: a shaded title, a ruled column header, rows with unsigned amounts,
// then a bold total. The date column reads "DATE PAID" only for a section titled exactly "CHECKS
// PAID". The summary box lists sections rather than directions.
std::vector<Page> chase_business(const StatementData& statement) {
  const Ledger ledger = make_ledger(statement);
  std::vector<Block> body;
  for (const Section& section : statement.sections) {
    Block heading{FlowLine{.advance = 26,
                           .cells = {bold(kLeftMargin, section.title)},
                           .decoration = Decoration::kShade},
                  FlowLine{.advance = 16,
                           .cells = {bold(kLeftMargin,
                                          section.title == "CHECKS PAID" ? "DATE PAID" : "DATE", 8),
                                     bold(kChaseDescriptionX, "DESCRIPTION", 8),
                                     bold_right(kRightMargin, "AMOUNT", 8)},
                           .decoration = Decoration::kRuleBelow}};
    // The first row sits 15 below the column header, and later rows are 13 apart.
    for (size_t i = 0; i < section.rows.size(); ++i) {
      const Row& row = section.rows[i];
      std::vector<Cell> cells = {left(kLeftMargin, month_slash_day(row.date))};
      // An empty description leaves out the cell entirely rather than drawing empty text.
      if (!row.description.empty()) cells.push_back(left(kChaseDescriptionX, row.description));
      cells.push_back(right(kRightMargin, money(magnitude(row.amount_cents))));
      Block block =
          row_block(i == 0 ? 15 : 13, std::move(cells), row, kChaseDescriptionX, 8.5, 10.5);
      if (i == 0) {
        // The heading reaches the body only through the first row. A section with no rows
        // therefore prints no title or column header, only its total line.
        prepend(heading, body, std::move(block));
      } else {
        body.push_back(std::move(block));
      }
    }
    // The total is its own block, so it can open a new page apart from the rows above it.
    body.push_back(
        Block{FlowLine{.advance = 15,
                       .cells = {bold(kLeftMargin, "Total " + section.summary_label),
                                 bold_right(kRightMargin, money(magnitude(section_total(section)),
                                                                Dollar::kSign))},
                       .decoration = Decoration::kNone}});
  }
  // The body opens at 330 on page 1, below the summary box, and at 140 on later pages, below the
  // header.
  return assemble(
      statement, TextOperators::kMatrix, body, Frame{.first_page_top = 330, .next_page_top = 140},
      [&](Page& page, uint32_t, uint32_t) { chase_header(statement, page, 8); },
      [&](Page& page) { chase_first_page(statement, ledger, page, false); },
      [](Page& page, uint32_t number, uint32_t pages) { chase_footer(page, number, pages, 8); });
}

// Lays out a single table of all rows in section order, with signed amounts and the ledger's
// printed running balance. A beginning balance line opens it and an ending balance line closes it.
// The summary box uses the ledger's credit and debit split.
std::vector<Page> chase_transaction_detail(const StatementData& statement) {
  const Ledger ledger = make_ledger(statement);
  const double amount_right = 480;
  std::vector<Block> body;
  // The opening block's zero advance has no effect, because as the first block on page 1 it is
  // placed at `first_page_top`.
  body.push_back(Block{
      FlowLine{.advance = 0,
               .cells = {bold(kLeftMargin, "TRANSACTION DETAIL")},
               .decoration = Decoration::kShade},
      FlowLine{
          .advance = 16,
          .cells = {bold(kLeftMargin, "DATE", 8), bold(kChaseDescriptionX, "DESCRIPTION", 8),
                    bold_right(amount_right, "AMOUNT", 8), bold_right(kRightMargin, "BALANCE", 8)},
          .decoration = Decoration::kRuleBelow},
      FlowLine{.advance = 15,
               .cells = {left(kChaseDescriptionX, "Beginning Balance"),
                         right(kRightMargin, money(statement.beginning_cents, Dollar::kSign))}}});
  // `index` walks the rows in the same order as `make_ledger`, so `printed_balances[index]`
  // belongs to this row.
  size_t index = 0;
  for (const Section& section : statement.sections) {
    for (const Row& row : section.rows) {
      body.push_back(row_block(
          13,
          {left(kLeftMargin, month_slash_day(row.date)), left(kChaseDescriptionX, row.description),
           right(amount_right, money(row.amount_cents)),
           right(kRightMargin, money(ledger.printed_balances[index]))},
          row, kChaseDescriptionX, 8.5, 10.5));
      ++index;
    }
  }
  // The closing line shows `printed_ending`, so with `altered_balances` it agrees with the last
  // printed row balance, not with `computed_ending_cents`.
  body.push_back(Block{
      FlowLine{.advance = 15,
               .cells = {bold(kChaseDescriptionX, "Ending Balance"),
                         bold_right(kRightMargin, money(ledger.printed_ending, Dollar::kSign))}}});
  return assemble(
      statement, TextOperators::kMatrix, body, Frame{.first_page_top = 326, .next_page_top = 140},
      [&](Page& page, uint32_t, uint32_t) { chase_header(statement, page, 8); },
      [&](Page& page) { chase_first_page(statement, ledger, page, true); },
      [](Page& page, uint32_t number, uint32_t pages) { chase_footer(page, number, pages, 8); });
}

// Large, upper-case type with wide gaps, so that a scan of the page reads back word for word.
std::vector<Page> chase_scan(const StatementData& statement) {
  // Its summary shows only the beginning and ending balances, and its headings carry no shade
  // band.
  const Ledger ledger = make_ledger(statement);
  const double s = 12;
  const double description_x = 112;
  std::vector<Block> body;
  for (const Section& section : statement.sections) {
    Block heading{
        FlowLine{.advance = 30, .cells = {bold(kLeftMargin, section.title, s)}},
        FlowLine{.advance = 20,
                 .cells = {bold(kLeftMargin, "DATE", s), bold(description_x, "DESCRIPTION", s),
                           bold_right(kRightMargin, "AMOUNT", s)},
                 .decoration = Decoration::kRuleBelow}};
    for (size_t i = 0; i < section.rows.size(); ++i) {
      const Row& row = section.rows[i];
      // Notes keep the full 12-point size and sit 18 apart, unlike the smaller notes of the other
      // layouts.
      Block block = row_block(
          i == 0 ? 22 : 20,
          {left(kLeftMargin, month_slash_day(row.date), s), left(description_x, row.description, s),
           right(kRightMargin, money(magnitude(row.amount_cents)), s)},
          row, description_x, s, 18);
      if (i == 0) {
        prepend(heading, body, std::move(block));
      } else {
        body.push_back(std::move(block));
      }
    }
    body.push_back(Block{FlowLine{
        .advance = 22,
        .cells = {bold(kLeftMargin, "TOTAL " + section.summary_label, s),
                  bold_right(kRightMargin, money(magnitude(section_total(section)), Dollar::kSign),
                             s)}}});
  }
  // The three header lines are 20 apart at 40, 60 and 80, with the period upper-cased, for example
  // "NOVEMBER 01, 2026 THROUGH ...".
  auto header = [&](Page& page, uint32_t, uint32_t) {
    page.text(kLeftMargin, 40, Font::kHelveticaBold, s, "JPMORGAN CHASE BANK, N.A.");
    page.text(kLeftMargin, 60, Font::kHelvetica, s,
              upper(long_date(statement.period_start, true) + " THROUGH " +
                    long_date(statement.period_end, true)));
    page.text(kLeftMargin, 80, Font::kHelvetica, s, "ACCOUNT NUMBER: " + statement.account_number);
  };
  // Address lines step 18 units from 128 to match the large type.
  auto first = [&](Page& page) {
    page.text(kLeftMargin, 110, Font::kHelveticaBold, s, statement.holder.name);
    for (size_t i = 0; i < statement.holder.address.size(); ++i) {
      page.text(kLeftMargin, 128 + 18.0 * static_cast<double>(i), Font::kHelvetica, s,
                statement.holder.address[i]);
    }
    page.text(kLeftMargin, 180, Font::kHelveticaBold, 14, upper(statement.product));
    page.text(kLeftMargin, 208, Font::kHelveticaBold, s, "CHECKING SUMMARY");
    page.text(kLeftMargin, 228, Font::kHelvetica, s, "BEGINNING BALANCE");
    page.text(kRightMargin, 228, Font::kHelvetica, s,
              money(statement.beginning_cents, Dollar::kSign), Align::kRight);
    page.text(kLeftMargin, 248, Font::kHelvetica, s, "ENDING BALANCE");
    page.text(kRightMargin, 248, Font::kHelvetica, s, money(ledger.printed_ending, Dollar::kSign),
              Align::kRight);
  };
  // The footer sits at 750 and 766, lower than the other layouts, which is why this frame's bottom
  // is 726 instead of `kBodyBottom`.
  auto footer = [](Page& page, uint32_t number, uint32_t pages) {
    page.text(kLeftMargin, 750, Font::kHelvetica, 10, page_of(number, pages));
    page.text(kLeftMargin, 766, Font::kHelvetica, 10, "JPMORGAN CHASE BANK, N.A. MEMBER FDIC");
  };
  return assemble(statement, TextOperators::kMatrix, body,
                  Frame{.first_page_top = 284, .next_page_top = 140, .bottom = 726}, header, first,
                  footer);
}

// ---- Bank of America ----

std::vector<Page> bank_of_america(const StatementData& statement) {
  // Builds one table per section with signed amounts. Each total keeps its sign and adds a dollar
  // sign, and its label lowers the first word of the section's summary label.
  const Ledger ledger = make_ledger(statement);
  const std::string period =
      long_date(statement.period_start, false) + " to " + long_date(statement.period_end, false);
  std::vector<Block> body;
  for (const Section& section : statement.sections) {
    // The section title is 10-point and unshaded, with an 8-point ruled column header below it.
    Block heading{FlowLine{.advance = 28, .cells = {bold(kLeftMargin, section.title, 10)}},
                  FlowLine{.advance = 16,
                           .cells = {bold(kLeftMargin, "Date", 8), bold(84, "Description", 8),
                                     bold_right(kRightMargin, "Amount", 8)},
                           .decoration = Decoration::kRuleBelow}};
    for (size_t i = 0; i < section.rows.size(); ++i) {
      const Row& row = section.rows[i];
      Block block = row_block(
          i == 0 ? 15 : 14,
          {left(kLeftMargin, month_slash_day(row.date), 8.5), left(84, row.description, 8.5),
           right(kRightMargin, money(row.amount_cents), 8.5)},
          row, 84, 8, 10);
      if (i == 0) {
        prepend(heading, body, std::move(block));
      } else {
        body.push_back(std::move(block));
      }
    }
    // "Deposits and other credits" becomes "Total deposits and other credits", while a label led
    // by an acronym keeps its capitals.
    body.push_back(Block{FlowLine{
        .advance = 15,
        .cells = {bold(kLeftMargin, "Total " + lower_first_word(section.summary_label), 8.5),
                  bold_right(kRightMargin, money(section_total(section), Dollar::kSign), 8.5)},
        .decoration = Decoration::kNone}});
  }
  // The header prints the holder and account number on every page, with the period 11 units below.
  auto header = [&](Page& page, uint32_t, uint32_t) {
    page.text(kLeftMargin, 36, Font::kHelveticaBold, 8,
              statement.holder.name + " | Account # " + statement.account_number);
    page.text(kLeftMargin, 47, Font::kHelvetica, 8, "for " + period);
  };
  auto first = [&](Page& page) {
    const double s = 8;
    page.text(kLeftMargin, 68, Font::kHelvetica, s, "P.O. Box 15284");
    page.text(kLeftMargin, 78, Font::kHelvetica, s, "Wilmington, DE 19850");
    const std::array<const char*, 6> service = {"Customer service information",
                                                "1.888.BUSINESS (1.888.287.4637)",
                                                "bankofamerica.com",
                                                "Bank of America, N.A.",
                                                "P.O. Box 25118",
                                                "Tampa, FL 33622-5118"};
    for (size_t i = 0; i < service.size(); ++i) {
      // The extra 10 for every line after the first leaves a blank line under the bold heading,
      // placing lines at 68, 88, 98 and so on.
      page.text(400, 68 + 10.0 * static_cast<double>(i) + (i >= 1 ? 10 : 0),
                i == 0 ? Font::kHelveticaBold : Font::kHelvetica, s, service[i]);
    }
    page.text(kLeftMargin, 98, Font::kHelveticaBold, s, statement.holder.name);
    for (size_t i = 0; i < statement.holder.address.size(); ++i) {
      page.text(kLeftMargin, 108 + 10.0 * static_cast<double>(i), Font::kHelvetica, s,
                statement.holder.address[i]);
    }
    page.text(kLeftMargin, 158, Font::kHelveticaBold, 12, statement.product);
    page.rule(kLeftMargin, kRightMargin, 164, 1);
    page.text(kLeftMargin, 184, Font::kHelveticaBold, 10, "Account summary");
    // Summary rows step 12 from 200, with amounts right-aligned at x 330.
    double top = 200;
    auto summary_row = [&](const std::string& label, int64_t cents, Dollar dollar, Font font) {
      page.text(kLeftMargin, top, font, 8.5, label);
      page.text(330, top, font, 8.5, money(cents, dollar), Align::kRight);
      top += 12;
    };
    summary_row("Beginning balance on " + long_date(statement.period_start, false),
                statement.beginning_cents, Dollar::kSign, Font::kHelvetica);
    // Section totals print without a dollar sign, while the beginning and ending rows carry one.
    for (const Section& section : statement.sections) {
      summary_row(section.summary_label, section_total(section), Dollar::kNone, Font::kHelvetica);
    }
    summary_row("Ending balance on " + long_date(statement.period_end, false),
                ledger.printed_ending, Dollar::kSign, Font::kHelveticaBold);
    // The two counts sit beside the summary at x 380, level with its first two rows.
    page.text(380, 200, Font::kHelvetica, 8.5,
              "# of deposits/credits: " + std::to_string(ledger.credit_count));
    page.text(380, 212, Font::kHelvetica, 8.5,
              "# of withdrawals/debits: " + std::to_string(ledger.debit_count));
  };
  auto footer = [](Page& page, uint32_t number, uint32_t pages) {
    page.text(kLeftMargin, 748, Font::kHelvetica, 7,
              "Bank of America, N.A. Member FDIC. Equal Housing Lender");
    page.text(kRightMargin, 760, Font::kHelvetica, 8, page_of(number, pages), Align::kRight);
  };
  // This is the only layout here that uses `kRelative` text operators. Its body opens at 280 on
  // page 1.
  return assemble(statement, TextOperators::kRelative, body,
                  Frame{.first_page_top = 280, .next_page_top = 140}, header, first, footer);
}

// ---- Wells Fargo ----

std::vector<Page> wells_fargo(const StatementData& statement) {
  // Builds one table over all rows, with each amount in the credit or debit column by its sign.
  // The balance column is filled only on each day's last row. A closing block holds the ending
  // balance, the column totals and a two-line note.
  const Ledger ledger = make_ledger(statement);
  const double s = 8;
  const double description_x = 70;
  const double credit_right = 390;
  const double debit_right = 474;
  std::vector<Block> body;
  // The column header splits over two lines so that "Deposits/ Credits" and similar labels stack.
  body.push_back(Block{
      FlowLine{.advance = 0, .cells = {bold(kLeftMargin, "Transaction history", 10)}},
      FlowLine{.advance = 16,
               .cells = {bold_right(credit_right, "Deposits/", s),
                         bold_right(debit_right, "Withdrawals/", s),
                         bold_right(kRightMargin, "Ending daily", s)}},
      FlowLine{
          .advance = 10,
          .cells = {bold(kLeftMargin, "Date", s), bold(description_x, "Description", s),
                    bold_right(credit_right, "Credits", s), bold_right(debit_right, "Debits", s),
                    bold_right(kRightMargin, "balance", s)},
          .decoration = Decoration::kRuleBelow}});
  // Flattening the rows into one list lets index i line up with `printed_balances`, and lets the
  // next-row lookahead cross section boundaries.
  std::vector<const Row*> rows;
  for (const Section& section : statement.sections) {
    for (const Row& row : section.rows)
      rows.push_back(&row);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = *rows[i];
    std::vector<Cell> cells = {left(kLeftMargin, bare_month_slash_day(row.date), s),
                               left(description_x, row.description, s),
                               right(row.amount_cents >= 0 ? credit_right : debit_right,
                                     money(magnitude(row.amount_cents)), s)};
    // The balance is printed once a day, on the day's last row.
    const bool last_of_day = i + 1 == rows.size() || rows[i + 1]->date.day != row.date.day ||
                             rows[i + 1]->date.month != row.date.month;
    // Days are compared by month and day only. Rows on 10/3, 10/3 and 10/4 print a balance on the
    // second and third rows only.
    if (last_of_day) cells.push_back(right(kRightMargin, money(ledger.printed_balances[i]), s));
    // The first row sits 14 below the column header, and later rows are 12 apart.
    body.push_back(row_block(i == 0 ? 14 : 12, std::move(cells), row, description_x, s, 10));
  }
  // The ending line, totals and note form one block, so they always land on the same page. The
  // totals print credits and debits as unsigned amounts with a dollar sign.
  body.push_back(Block{
      FlowLine{.advance = 15,
               .cells = {bold(description_x,
                              "Ending balance on " + bare_month_slash_day(statement.period_end), s),
                         bold_right(kRightMargin, money(ledger.printed_ending, Dollar::kSign), s)},
               .decoration = Decoration::kNone},
      FlowLine{.advance = 12,
               .cells = {bold(description_x, "Totals", s),
                         bold_right(credit_right, money(ledger.credits, Dollar::kSign), s),
                         bold_right(debit_right, money(ledger.debits, Dollar::kSign), s)},
               .decoration = Decoration::kRuleBelow},
      FlowLine{.advance = 16,
               .cells = {left(kLeftMargin,
                              "The Ending Daily Balance does not reflect any pending withdrawals "
                              "or holds on deposited funds that may have been outstanding",
                              7)}},
      FlowLine{.advance = 9,
               .cells = {left(kLeftMargin,
                              "on your account when your transactions posted. If you had "
                              "insufficient available funds when a transaction posted, fees may "
                              "have been assessed.",
                              7)}}});
  // The header repeats the product, account number, holder and period on every page.
  auto header = [&](Page& page, uint32_t, uint32_t) {
    page.text(kLeftMargin, 36, Font::kHelveticaBold, 10, statement.product);
    page.text(kRightMargin, 36, Font::kHelvetica, s, "Account number: " + statement.account_number,
              Align::kRight);
    page.text(kLeftMargin, 48, Font::kHelvetica, s, statement.holder.name);
    page.text(
        kRightMargin, 48, Font::kHelvetica, s,
        long_date(statement.period_start, false) + " - " + long_date(statement.period_end, false),
        Align::kRight);
  };
  auto first = [&](Page& page) {
    page.text(kLeftMargin, 72, Font::kHelveticaBold, s, statement.holder.name);
    for (size_t i = 0; i < statement.holder.address.size(); ++i) {
      page.text(kLeftMargin, 82 + 10.0 * static_cast<double>(i), Font::kHelvetica, s,
                statement.holder.address[i]);
    }
    const std::array<const char*, 6> service = {"Questions?",
                                                "Available by phone 24 hours a day, 7 days a week:",
                                                "1-800-CALL-WELLS (1-800-225-5935)",
                                                "Online: wellsfargo.com/biz",
                                                "Write: Wells Fargo Bank, N.A. (114)",
                                                "P.O. Box 6995, Portland, OR 97228-6995"};
    // Service lines sit 10 apart from 72 at x 360, beside the address.
    for (size_t i = 0; i < service.size(); ++i) {
      page.text(360, 72 + 10.0 * static_cast<double>(i),
                i == 0 ? Font::kHelveticaBold : Font::kHelvetica, s, service[i]);
    }
    page.rule(kLeftMargin, kRightMargin, 140, 1);
    page.text(kLeftMargin, 158, Font::kHelveticaBold, 10, "Activity summary");
    double top = 174;
    // Summary rows step 11 from 174. Withdrawals are negated back so they print negative.
    auto summary_row = [&](const std::string& label, const std::string& amount, Font font) {
      page.text(kLeftMargin, top, font, s, label);
      page.text(300, top, font, s, amount, Align::kRight);
      top += 11;
    };
    summary_row("Beginning balance on " + bare_month_slash_day(statement.period_start),
                money(statement.beginning_cents, Dollar::kSign), Font::kHelvetica);
    summary_row("Deposits/Credits", money(ledger.credits), Font::kHelvetica);
    summary_row("Withdrawals/Debits", money(-ledger.debits), Font::kHelvetica);
    summary_row("Ending balance on " + bare_month_slash_day(statement.period_end),
                money(ledger.printed_ending, Dollar::kSign), Font::kHelveticaBold);
  };
  auto footer = [](Page& page, uint32_t number, uint32_t pages) {
    page.text(kLeftMargin, 748, Font::kHelvetica, 7, "Wells Fargo Bank, N.A. Member FDIC.");
    page.text(kRightMargin, 760, Font::kHelvetica, 8, page_of(number, pages), Align::kRight);
  };
  // The body opens at 250 on page 1, the highest first-page start among these layouts.
  return assemble(statement, TextOperators::kLeading, body,
                  Frame{.first_page_top = 250, .next_page_top = 140}, header, first, footer);
}

// ---- Mercury ----

std::vector<Page> mercury(const StatementData& statement) {
  // Builds one flat table with no section headings or totals. Amounts are signed with a dollar
  // sign, and dates read like "Nov 03".
  const Ledger ledger = make_ledger(statement);
  const double s = 9;
  const double description_x = 96;
  std::vector<Block> body;
  body.push_back(
      Block{FlowLine{.advance = 0, .cells = {bold(kLeftMargin, "Transactions", 11)}},
            FlowLine{.advance = 18,
                     .cells = {bold(kLeftMargin, "Date", 8), bold(description_x, "Description", 8),
                               bold_right(kRightMargin, "Amount", 8)},
                     .decoration = Decoration::kRuleBelow}});
  for (const Section& section : statement.sections) {
    for (const Row& row : section.rows) {
      // The abbreviated month is followed by a zero-padded day, so month 11, day 3 gives "Nov 03".
      const std::string date = short_month(row.date) + " " + two_digits(row.date.day);
      body.push_back(row_block(16,
                               {left(kLeftMargin, date, s), left(description_x, row.description, s),
                                right(kRightMargin, money(row.amount_cents, Dollar::kSign), s)},
                               row, description_x, 8, 10));
    }
  }
  auto header = [&](Page& page, uint32_t, uint32_t) {
    page.text(kLeftMargin, 40, Font::kHelveticaBold, 16, "Mercury");
    // The header's period uses unpadded days, such as "Nov 1, 2026 - Nov 30, 2026", unlike the
    // padded row dates.
    page.text(kRightMargin, 40, Font::kHelvetica, s,
              "Statement Period " + short_month(statement.period_start) + " " +
                  std::to_string(statement.period_start.day) + ", " +
                  std::to_string(statement.period_start.year) + " - " +
                  short_month(statement.period_end) + " " +
                  std::to_string(statement.period_end.day) + ", " +
                  std::to_string(statement.period_end.year),
              Align::kRight);
    page.text(kLeftMargin, 54, Font::kHelvetica, 8, "mercury.com");
    page.text(kRightMargin, 54, Font::kHelvetica, s,
              statement.product + " | Account number: " + statement.account_number, Align::kRight);
  };
  auto first = [&](Page& page) {
    page.text(kLeftMargin, 84, Font::kHelveticaBold, 10, statement.holder.name);
    for (size_t i = 0; i < statement.holder.address.size(); ++i) {
      page.text(kLeftMargin, 96 + 11.0 * static_cast<double>(i), Font::kHelvetica, s,
                statement.holder.address[i]);
    }
    page.text(kLeftMargin, 144, Font::kHelveticaBold, 11, "Statement summary");
    double top = 162;
    // Summary rows step 13 from 162, each amount with a dollar sign.
    auto summary_row = [&](const std::string& label, int64_t cents, Font font) {
      page.text(kLeftMargin, top, font, s, label);
      page.text(300, top, font, s, money(cents, Dollar::kSign), Align::kRight);
      top += 13;
    };
    summary_row("Starting balance", statement.beginning_cents, Font::kHelvetica);
    summary_row("Total deposits", ledger.credits, Font::kHelvetica);
    summary_row("Total withdrawals", -ledger.debits, Font::kHelvetica);
    summary_row("Ending balance", ledger.printed_ending, Font::kHelveticaBold);
  };
  auto footer = [](Page& page, uint32_t number, uint32_t pages) {
    page.text(kLeftMargin, 744, Font::kHelvetica, 7,
              "Mercury is a financial technology company, not a bank. Banking services provided "
              "by Choice Financial Group, Member FDIC.");
    page.text(kRightMargin, 758, Font::kHelvetica, 8, page_of(number, pages), Align::kRight);
  };
  // This is the only layout drawn with `kScaledKerned` operators, and the only one for which
  // `uses_contents_array` returns true.
  return assemble(statement, TextOperators::kScaledKerned, body,
                  Frame{.first_page_top = 240, .next_page_top = 140}, header, first, footer);
}

// ---- A community bank's plain layout ----

std::vector<Page> community_bank(const StatementData& statement) {
  // Builds one table over all rows with signed amounts and the ledger's printed running balance,
  // all without dollar signs. An opening balance line starts it. A closing block holds the closing
  // balance and the credit and debit totals with their row counts.
  const Ledger ledger = make_ledger(statement);
  const double s = 9;
  const double description_x = 90;
  const double amount_right = 470;
  std::vector<Block> body;
  body.push_back(Block{
      FlowLine{.advance = 0,
               .cells = {bold(kLeftMargin, "Account Activity", 10)},
               .decoration = Decoration::kShade},
      FlowLine{
          .advance = 17,
          .cells = {bold(kLeftMargin, "Date", 8), bold(description_x, "Description", 8),
                    bold_right(amount_right, "Amount", 8), bold_right(kRightMargin, "Balance", 8)},
          .decoration = Decoration::kRuleBelow},
      FlowLine{.advance = 15,
               .cells = {left(description_x, "Opening balance", s),
                         right(kRightMargin, money(statement.beginning_cents), s)}}});
  // `index` follows `make_ledger`'s order so each row reads its own printed balance.
  size_t index = 0;
  for (const Section& section : statement.sections) {
    for (const Row& row : section.rows) {
      body.push_back(row_block(
          13,
          {left(kLeftMargin, month_slash_day(row.date), s), left(description_x, row.description, s),
           right(amount_right, money(row.amount_cents), s),
           right(kRightMargin, money(ledger.printed_balances[index]), s)},
          row, description_x, 8, 10));
      ++index;
    }
  }
  // The closing balance and the two totals form one block, so they always land on the same page.
  // Debits are negated back to print negative.
  body.push_back(Block{
      FlowLine{.advance = 15,
               .cells = {bold(description_x, "Closing balance", s),
                         bold_right(kRightMargin, money(ledger.printed_ending), s)}},
      FlowLine{.advance = 18,
               .cells = {left(description_x,
                              "Total credits (" + std::to_string(ledger.credit_count) + ")", s),
                         right(amount_right, money(ledger.credits), s)}},
      FlowLine{.advance = 13,
               .cells = {left(description_x,
                              "Total debits (" + std::to_string(ledger.debit_count) + ")", s),
                         right(amount_right, money(-ledger.debits), s)}}});
  // The period uses padded numeric dates, such as "01/01/2026 - 01/31/2026".
  const std::string period =
      numeric_date(statement.period_start) + " - " + numeric_date(statement.period_end);
  auto header = [&](Page& page, uint32_t, uint32_t) {
    page.text(kLeftMargin, 40, Font::kHelveticaBold, 13, "Cedar Hollow Community Bank");
    page.text(kRightMargin, 40, Font::kHelvetica, 8, "Statement Period: " + period, Align::kRight);
    page.text(kRightMargin, 52, Font::kHelvetica, 8, "Account Number: " + statement.account_number,
              Align::kRight);
  };
  auto first = [&](Page& page) {
    page.text(kLeftMargin, 64, Font::kHelvetica, 8, "PO Box 1190, Hood River, OR 97031");
    page.text(kLeftMargin, 76, Font::kHelvetica, 8, "Customer Service: 1-541-555-0142");
    page.text(kLeftMargin, 104, Font::kHelveticaBold, 9, statement.holder.name);
    for (size_t i = 0; i < statement.holder.address.size(); ++i) {
      page.text(kLeftMargin, 115 + 11.0 * static_cast<double>(i), Font::kHelvetica, 9,
                statement.holder.address[i]);
    }
    page.text(kLeftMargin, 166, Font::kHelveticaBold, 11, statement.product);
    page.rule(kLeftMargin, kRightMargin, 172, 1);
    page.text(kLeftMargin, 192, Font::kHelveticaBold, 10, "Account Summary");
    double top = 207;
    // Summary rows step 12 from 207, and each amount carries a dollar sign.
    auto summary_row = [&](const std::string& label, int64_t cents, Font font) {
      page.text(kLeftMargin, top, font, s, label);
      page.text(300, top, font, s, money(cents, Dollar::kSign), Align::kRight);
      top += 12;
    };
    summary_row("Opening balance", statement.beginning_cents, Font::kHelvetica);
    summary_row("Total credits", ledger.credits, Font::kHelvetica);
    summary_row("Total debits", -ledger.debits, Font::kHelvetica);
    summary_row("Closing balance", ledger.printed_ending, Font::kHelveticaBold);
  };
  auto footer = [](Page& page, uint32_t number, uint32_t pages) {
    page.text(kLeftMargin, 748, Font::kHelvetica, 7, "Member FDIC | Equal Housing Lender");
    page.text(kRightMargin, 760, Font::kHelvetica, 8, page_of(number, pages), Align::kRight);
  };
  return assemble(statement, TextOperators::kLeading, body,
                  Frame{.first_page_top = 282, .next_page_top = 140}, header, first, footer);
}

}  // namespace

// Adds every row to the beginning balance and ignores `altered_balances`. It therefore differs
// from the ledger's printed ending by exactly `delta_cents` when an alteration is set.
int64_t computed_ending_cents(const StatementData& statement) {
  int64_t total = statement.beginning_cents;
  for (const Section& section : statement.sections)
    total += section_total(section);
  return total;
}

// Counts rows across all sections, which equals the ledger's credit count plus debit count.
size_t transaction_count(const StatementData& statement) {
  size_t count = 0;
  for (const Section& section : statement.sections)
    count += section.rows.size();
  return count;
}

// Dispatches on the statement's layout. Every branch ends in `assemble`, so any returned pages
// match `expected_pages`.
std::vector<Page> lay_out(const StatementData& statement) {
  switch (statement.layout) {
    case Layout::kChaseBusiness:
      return chase_business(statement);
    case Layout::kChaseTransactionDetail:
      return chase_transaction_detail(statement);
    case Layout::kChaseScan:
      return chase_scan(statement);
    case Layout::kBankOfAmerica:
      return bank_of_america(statement);
    case Layout::kWellsFargo:
      return wells_fargo(statement);
    case Layout::kMercury:
      return mercury(statement);
    case Layout::kCommunityBank:
      return community_bank(statement);
  }
  // Reached only for a layout value outside the listed enumerators, since every case returns.
  throw std::logic_error("unknown layout");
}

bool uses_contents_array(Layout layout) {
  // True only for `kMercury`, the layout drawn with `kScaledKerned` operators.
  return layout == Layout::kMercury;
}

}  // namespace samplegen
