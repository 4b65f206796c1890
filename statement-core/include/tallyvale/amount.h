// Money amounts as statements print them: "$1,234.56", "(12.00)", "45.00-", "100.00 CR".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyvale {

struct ParsedAmount {
  int64_t cents = 0;         // negative only when sign_marked and sign == -1
  bool sign_marked = false;  // the text itself carried a sign marker
  int8_t sign = 0;           // +1 or -1 when sign_marked, else 0

  bool operator==(const ParsedAmount&) const = default;
};

// Accepts one text as a money amount or refuses it. Strict on purpose: check numbers,
// counts, dates and account digits must be refused, because every cell that reads as an
// amount is treated as an amount column. Never allocates.
std::optional<ParsedAmount> parse_amount(std::string_view text);

}  // namespace tallyvale
