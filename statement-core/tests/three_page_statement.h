// A three-page business checking statement as text spans, the way a PDF's text layer gives
// it: a bank header repeated on every page, "Page N of 3" footers, a period across the year
// end, deposits, withdrawals and checks under one column header row, and continuation lines.
#pragma once

#include <string>
#include <vector>

#include "span_builder.h"
#include "tallyvale/records.h"

namespace tallyvale::testing {

// Column edges of the table: amounts are right-aligned under their header words.
inline constexpr double kWithdrawalsRight = 395;  // "Withdrawals" at 340
inline constexpr double kDepositsRight = 460;     // "Deposits" at 420
inline constexpr double kBalanceRight = 535;      // "Balance" at 500

inline double right_aligned(double right, const std::string& text) {
  return right - 5.0 * static_cast<double>(text.size());  // SpanBuilder: 5 points per byte
}

struct StatementRow {
  std::string date;
  std::string description;  // empty: the row prints only a date and amounts
  std::string withdrawal;
  std::string deposit;
  std::string balance;
};

inline void add_row(SpanBuilder& builder, const StatementRow& row) {
  std::vector<Cell> cells = {{50, row.date}};
  if (!row.description.empty()) cells.push_back({100, row.description});
  if (!row.withdrawal.empty()) {
    cells.push_back({right_aligned(kWithdrawalsRight, row.withdrawal), row.withdrawal});
  }
  if (!row.deposit.empty()) {
    cells.push_back({right_aligned(kDepositsRight, row.deposit), row.deposit});
  }
  cells.push_back({right_aligned(kBalanceRight, row.balance), row.balance});
  builder.row(cells);
}

inline void add_page_header(SpanBuilder& builder, uint32_t page) {
  builder.page(page)
      .row({{50, "JPMorgan Chase Bank, N.A."}, {400, "Business Statement"}})
      .row({{50, "Account Number: 0001 2345 6789"}});
}

inline void add_page_footer(SpanBuilder& builder, uint32_t page) {
  builder.row_at(760, {{280, "Page " + std::to_string(page) + " of 3"}});
}

inline std::vector<PageSpan> three_page_statement_spans() {
  SpanBuilder b;
  add_page_header(b, 1);
  b.row({{50, "Chase Business Complete Checking"}})
      .row({{50, "Statement Period: December 15, 2026 through January 14, 2027"}})
      .skip(14)
      .row({{50, "Beginning Balance"}, {480, "$5,000.00"}})
      .row({{50, "Ending Balance"}, {480, "$6,016.75"}})
      .skip(14)
      .row({{50, "Deposits and Additions"}})
      .row({{50, "Date"},
            {100, "Description"},
            {340, "Withdrawals"},
            {420, "Deposits"},
            {500, "Balance"}});
  add_row(b, {"12/16", "ACH DEPOSIT STRIPE PAYOUT", "", "1,250.00", "6,250.00"});
  b.row({{100, "ORIG CO NAME:STRIPE REF #ST12345"}});
  add_row(b, {"12/20", "MOBILE DEPOSIT", "", "300.00", "6,550.00"});
  add_row(b, {"12/28", "WIRE TRANSFER IN ACME CORP", "", "2,000.00", "8,550.00"});
  add_row(b, {"01/03", "ACH DEPOSIT SQUARE INC", "", "415.25", "8,965.25"});
  add_page_footer(b, 1);

  add_page_header(b, 2);
  b.row({{100, "SETTLEMENT BATCH 0103"}})  // continues the last row of page 1
      .row({{50, "Total Deposits and Additions"}, {420, "$3,965.25"}})
      .skip(14)
      .row({{50, "Electronic Withdrawals"}});
  add_row(b, {"12/18", "ACH DEBIT COMCAST CABLE", "126.52", "", "8,838.73"});
  add_row(b, {"12/22", "CARD PURCHASE OFFICE DEPOT", "88.14", "", "8,750.59"});
  add_row(b, {"01/05", "ACH PAYMENT - GUSTO PAYROLL PPD ID: 998877", "2,500.00", "", "6,250.59"});
  add_row(b, {"01/10", "MONTHLY SERVICE FEE", "15.00", "", "6,235.59"});
  b.row({{50, "Total Electronic Withdrawals"}, {340, "$2,729.66"}});
  add_page_footer(b, 2);

  add_page_header(b, 3);
  b.row({{50, "Checks Paid"}});
  add_row(b, {"12/30", "CHECK # 1043", "200.00", "", "6,035.59"});
  add_row(b, {"01/08", "", "18.84", "", "6,016.75"});
  b.row({{50, "Total Checks Paid"}, {340, "$218.84"}});
  add_page_footer(b, 3);
  return b.spans();
}

}  // namespace tallyvale::testing
