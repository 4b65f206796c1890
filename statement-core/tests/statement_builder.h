// Small builders for statement fixtures in tests.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale::testing {

inline Transaction make_transaction(int64_t amount_cents,
                                    std::optional<int64_t> running_balance_cents = std::nullopt,
                                    uint32_t page = 1, uint32_t line_index = 1) {
  Transaction tx;
  tx.page = page;
  tx.line_index = line_index;
  tx.date = "2026-01-05";
  tx.raw_date = "01/05";
  tx.description = "Row";
  tx.payee = "Row";
  tx.section = "Transactions";
  tx.amount_cents = amount_cents;
  tx.direction = direction_of(amount_cents);
  tx.running_balance_cents = running_balance_cents;
  tx.source_file = "statement.pdf";
  return tx;
}

// A figure printed on `page` in a line at `top`, its amount at the line's right end.
inline PrintedSource printed_at(uint32_t page, double top, double amount_left = 480) {
  return PrintedSource{.page = page,
                       .line = SourceBox{72, top, 540, top + 10},
                       .amount = SourceBox{amount_left, top, amount_left + 60, top + 10}};
}

inline BalanceSource printed_balance(uint32_t page, double top) {
  BalanceSource source;
  source.printed = printed_at(page, top);
  return source;
}

inline BalanceSource derived_balance(std::string how, std::vector<PrintedSource> from) {
  BalanceSource source;
  source.derived = std::move(how);
  source.from = std::move(from);
  return source;
}

inline ReadingEvidence evidence_of(bool table_found, std::vector<PrintedTotal> totals = {}) {
  ReadingEvidence evidence;
  evidence.table_found = table_found;
  evidence.printed_totals = std::move(totals);
  return evidence;
}

// Numbers the transactions tx-0001, tx-0002, ... in list order.
inline void number_transactions(std::vector<Transaction>& transactions) {
  for (std::size_t i = 0; i < transactions.size(); ++i) {
    transactions[i].id = transaction_id(i + 1);
  }
}

// A statement with every kind of text and number its JSON must carry: non-ASCII, quotes,
// backslashes, control characters and NUL, empty texts, absent values, the int64 extremes.
// All texts are valid UTF-8, so that the statement reads back equal to itself.
inline StatementResult varied_statement() {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  StatementResult s;
  s.metadata.file_name = "Relev\xc3\xa9 M\xc3\xa4rz \xe2\x80\x94 \xe6\x9d\xb1\xe4\xba\xac.pdf";
  s.metadata.bank_profile = BankProfile::kBankOfAmerica;
  s.metadata.bank_name = "Bank \"of\" \\America/";
  s.metadata.account_label = std::string("\x01\x1f\x7f\t\n\r\b\f\0end", 12);
  s.metadata.account_last4 = "";
  s.metadata.period_end = "2026-12-31";
  s.metadata.beginning_balance_cents = kMin;
  s.metadata.ending_balance_cents = kMax;
  s.metadata.page_count = std::numeric_limits<uint32_t>::max();

  Transaction plain = make_transaction(0);
  plain.source_file.reset();
  plain.edited = true;
  Transaction check = make_transaction(kMin, kMin, 7, 40);
  check.payee = "Caf\xc3\xa9 \xe2\x98\x95 \xf0\x9f\x99\x82";
  check.description = "</script> \"quoted\" C:\\path\ttab";
  check.check_number = "";
  check.reference = "\xe2\x80\xa8\xe2\x80\xa9";
  Transaction large = make_transaction(kMax, kMax, 0, 0);
  large.section = "";
  Transaction debit = make_transaction(-1, -1);
  s.transactions = {plain, check, large, debit};
  number_transactions(s.transactions);

  s.reconciliation.beginning_balance_cents = kMin;
  s.reconciliation.total_credits_cents = kMax;
  s.reconciliation.total_debits_cents = 0;
  s.reconciliation.net_change_cents = -1;
  s.reconciliation.has_running_balance = true;
  s.reconciliation.discrepancy_rows = {
      RowDiscrepancy{"tx-0002", std::numeric_limits<uint64_t>::max(), 7, 40, kMin, kMax, -1, ""},
      RowDiscrepancy{"tx-0004", 3, 1, 1, 0, -1, 1, "Page 1 line 1: \"-$0.01\""}};
  s.reconciliation.status_message = "Off by $0.01\n\u00e9";
  s.warnings = {"", "line\nbreak", "\xc3\xa9"};
  return s;
}

}  // namespace tallyvale::testing
