// The statement a sample prints (holder, account, period, balances, sections of rows) and the
// bank layouts that turn it into pages: header band, first-page boxes, tables and footers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdf_page_writer.h"

namespace samplegen {

struct Day {
  int year = 0;
  int month = 0;
  int day = 0;
};

// One booked transaction. `notes` are further description lines printed under the first one.
struct Row {
  Day date;
  std::string description;
  std::vector<std::string> notes;
  int64_t amount_cents = 0;  // positive credits the account, negative debits it
};

struct Section {
  std::string title;          // as printed above the table
  std::string summary_label;  // the section's name in the summary box and its total line
  std::vector<Row> rows;
};

struct Holder {
  std::string name;
  std::vector<std::string> address;
};

// Printed running balances from row `from_row` (0-based, document order) on, and the printed
// ending balance, differ from what the amounts give by `delta_cents`.
struct BalanceAlteration {
  size_t from_row = 0;
  int64_t delta_cents = 0;
};

enum class Layout {
  kChaseBusiness,           // sectioned deposits / checks / card / electronic withdrawals
  kChaseTransactionDetail,  // one table with signed amounts and running balances
  kChaseScan,               // large type for a page that is printed and scanned
  kBankOfAmerica,           // sections with signed amounts and wrapped merchant notes
  kWellsFargo,              // credits and debits in separate columns, daily balances
  kMercury,                 // one signed amount column
  kCommunityBank,           // signed amounts with a running balance on every row
};

struct StatementData {
  std::string file_name;
  Layout layout = Layout::kChaseBusiness;
  Holder holder;
  std::string account_number;  // as printed
  std::string product;         // the account's product name
  Day period_start;
  Day period_end;
  int64_t beginning_cents = 0;
  std::vector<Section> sections;
  std::optional<BalanceAlteration> altered_balances;
  uint32_t expected_pages = 1;  // the layout refuses to print on any other number of pages
};

// The amounts' sum from the beginning balance, before any alteration.
int64_t computed_ending_cents(const StatementData& statement);

size_t transaction_count(const StatementData& statement);

// Lays the statement out on pages; fails when a text does not fit its column or the page count
// differs from `expected_pages`.
std::vector<Page> lay_out(const StatementData& statement);

// Whether the layout writes each page's graphics and text as two content streams.
bool uses_contents_array(Layout layout);

}  // namespace samplegen
