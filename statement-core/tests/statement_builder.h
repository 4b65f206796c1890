// Small builders for statement fixtures in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Numbers the transactions tx-0001, tx-0002, ... in list order.
inline void number_transactions(std::vector<Transaction>& transactions) {
  for (std::size_t i = 0; i < transactions.size(); ++i) {
    transactions[i].id = transaction_id(i + 1);
  }
}

}  // namespace tallyvale::testing
