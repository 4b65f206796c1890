// Tests for parse_amount: the money forms statements print, how sign markers combine,
// and the numbers (check numbers, dates, counts) that must never read as money.
#include "tallyvale/amount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace tallyvale {

// Internal linkage keeps this printer private to this file while ADL still finds it.
static void PrintTo(const ParsedAmount& amount, std::ostream* os) {
  *os << "{cents " << amount.cents << ", sign_marked " << amount.sign_marked << ", sign "
      << static_cast<int>(amount.sign) << "}";
}

namespace {

constexpr int64_t kMaxCents = std::numeric_limits<int64_t>::max();

struct Case {
  std::string_view input;
  std::optional<ParsedAmount> expected;
};

ParsedAmount Unmarked(int64_t cents) {
  return {.cents = cents, .sign_marked = false, .sign = 0};
}
ParsedAmount Positive(int64_t cents) {
  return {.cents = cents, .sign_marked = true, .sign = 1};
}
ParsedAmount Negative(int64_t cents) {
  return {.cents = cents, .sign_marked = true, .sign = -1};
}
constexpr std::nullopt_t kRefused = std::nullopt;

void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input \"" << c.input << "\"");
    EXPECT_EQ(parse_amount(c.input), c.expected);
  }
}

TEST(ParseAmountTest, PlainAmounts) {
  ExpectAll({
      {"1,234.56", Unmarked(123456)},
      {"1234.56", Unmarked(123456)},
      {"1,234,567.89", Unmarked(123456789)},
      {"0.00", Unmarked(0)},
      {"0.01", Unmarked(1)},
      {"999.99", Unmarked(99999)},
      {"000000000000000000000001.00", Unmarked(100)},
  });
}

TEST(ParseAmountTest, CurrencyPrefixes) {
  ExpectAll({
      {"$1,234.56", Unmarked(123456)},
      {"USD 5", Unmarked(500)},
      {"usd 5", Unmarked(500)},
      {"USD5", Unmarked(500)},
      {"Cad 12.50", Unmarked(1250)},
      {"GBP 1.00", Unmarked(100)},
      {"eur 2.00", Unmarked(200)},
      {"\xE2\x82\xAC"
       "12.00",
       Unmarked(1200)},  // €
      {"\xC2\xA3"
       "3.50",
       Unmarked(350)},  // £
      {"$ 5.00", Unmarked(500)},
      // Only a currency makes a number without a point money.
      {"$1234", Unmarked(123400)},
      {"$1,234", Unmarked(123400)},
      {"1234", kRefused},
      {"1,234", kRefused},
      // A code after the number, a second code or an unknown one is not read.
      {"5.00 USD", kRefused},
      {"5 USD", kRefused},
      {"$USD 5", kRefused},
      {"US$5.00", kRefused},
      {"$", kRefused},
      {"USD", kRefused},
  });
}

TEST(ParseAmountTest, LeadingAndTrailingSigns) {
  ExpectAll({
      {"(1,234.56)", Negative(-123456)},
      {"( 12.00 )", Negative(-1200)},
      {"1,234.56-", Negative(-123456)},
      {"1,234.56 -", Negative(-123456)},
      {"-$1,234.56", Negative(-123456)},
      {"$-1,234.56", Negative(-123456)},
      {"- $ 5.00", Negative(-500)},
      {"CAD-5.00", Negative(-500)},
      {"+12.00", Positive(1200)},
      {"\xE2\x88\x92"
       "45.00",
       Negative(-4500)},  // U+2212 minus sign
      {"\xE2\x80\x93"
       "45.00",
       Negative(-4500)},  // U+2013 en dash
      {"$\xE2\x88\x92"
       "45.00",
       Negative(-4500)},                       // minus sign after the currency
      {"45.00\xE2\x88\x92", Negative(-4500)},  // trailing minus sign
      {"-0.00", Negative(0)},
      // A trailing en dash is a column rule or a blank marker, not a sign.
      {"45.00\xE2\x80\x93", kRefused},
      // Parentheses are only recognised outside a leading sign or currency.
      {"-(5.00)", kRefused},
      {"$(5.00)", kRefused},
      {"-", kRefused},
      {"+", kRefused},
      {"\xE2\x88\x92", kRefused},
      {"$-", kRefused},
      {"()", kRefused},
      {"( )", kRefused},
  });
}

TEST(ParseAmountTest, CreditAndDebitSuffixes) {
  ExpectAll({
      {"100.00 CR", Positive(10000)},
      {"100.00cr", Positive(10000)},
      {"100.00 Cr", Positive(10000)},
      {"1,234.56 CR", Positive(123456)},
      {"100.00 DR", Negative(-10000)},
      {"100.00dr", Negative(-10000)},
      {"$1,234.56 DR", Negative(-123456)},
      {"$5CR", Positive(500)},
      {"CR", kRefused},
      {"DR", kRefused},
      {"cr", kRefused},
      {"5CR", kRefused},
      // "ACR" ends a word, so it is left in place and the cell is refused.
      {"12.00 ACR", kRefused},
      {"12.00ACR", kRefused},
      {"ACR", kRefused},
      // The suffix is looked for before a trailing minus is taken off, not after.
      {"5.00 CR-", kRefused},
  });
}

TEST(ParseAmountTest, LaterMarkerDecides) {
  ExpectAll({
      {"(+5.00)", Positive(500)},
      {"(5.00) CR", Negative(-500)},
      {"-5.00 CR", Negative(-500)},
      {"(5.00) DR", Negative(-500)},
      {"+5.00-", Negative(-500)},
      {"(5.00-)", Negative(-500)},
      {"+$-5.00", Negative(-500)},
      {"-$+5.00", Positive(500)},
  });
}

TEST(ParseAmountTest, UnicodeWhiteSpace) {
  ExpectAll({
      {"\xC2\xA0"
       "1,234.56\xC2\xA0",
       Unmarked(123456)},  // U+00A0 no-break space
      {" \t1.00\r\n", Unmarked(100)},
      {"\xE2\x80\x83"
       "5.00\xE2\x80\x83",
       Unmarked(500)},  // U+2003 em space
      {"100.00\xC2\xA0"
       "CR",
       Positive(10000)},
      {"(\xC2\xA0"
       "12.00\xC2\xA0)",
       Negative(-1200)},
      {"$\xC2\xA0"
       "5.00",
       Unmarked(500)},
      {"-\xC2\xA0"
       "5.00",
       Negative(-500)},
      {"5.00\xC2\xA0-", Negative(-500)},
      {"", kRefused},
      {"   ", kRefused},
      {"\xC2\xA0\xE3\x80\x80", kRefused},  // U+00A0, U+3000
      // White space inside the number splits it; it is never a thousands separator.
      {"1 234.56", kRefused},
      {"1\xC2\xA0"
       "234.56",
       kRefused},
      {"1\xE2\x80\xAF"
       "234.56",
       kRefused},  // U+202F narrow no-break space
      {"12. 34", kRefused},
  });
}

TEST(ParseAmountTest, MalformedNumbers) {
  ExpectAll({
      {"12.5", kRefused},
      {"12.345", kRefused},
      {".50", kRefused},
      {"12.", kRefused},
      {"$.50", kRefused},
      {"1.2.3", kRefused},
      {"12.34.", kRefused},
      {"1,23.45", kRefused},
      {"1234,567.00", kRefused},
      {"1,2345.00", kRefused},
      {",123.00", kRefused},
      {"1,,234.00", kRefused},
      {"1,234,.00", kRefused},
      {"1.234,56", kRefused},
      {"EUR 1.234,56", kRefused},
      {"1'234.56", kRefused},
      {"12.3a", kRefused},
      {"a12.34", kRefused},
      {"1e3.00", kRefused},
      {"\xEF\xBC\x91\xEF\xBC\x92.00", kRefused},  // fullwidth digits
      {"\xD9\xA1\xD9\xA2.00", kRefused},          // Arabic-Indic digits
      {"12/15/2026", kRefused},
      {"12.15.2026", kRefused},
      {"#1234", kRefused},
  });
}

TEST(ParseAmountTest, SixtyFourBitLimits) {
  ExpectAll({
      {"92233720368547758.07", Unmarked(kMaxCents)},
      {"$92,233,720,368,547,758.07", Unmarked(kMaxCents)},
      {"-92233720368547758.07", Negative(-kMaxCents)},
      {"$92233720368547758", Unmarked(9223372036854775800)},
      // The cents push the value past the range.
      {"92233720368547758.08", kRefused},
      {"$92,233,720,368,547,758.08", kRefused},
      // The smallest int64 has no positive counterpart, so it cannot be read either.
      {"-92233720368547758.08", kRefused},
      // Units that fit int64 but not once multiplied by 100.
      {"92233720368547759.00", kRefused},
      {"$92233720368547759", kRefused},
      // Units that do not fit int64 at all.
      {"9223372036854775808.00", kRefused},
      {"99999999999999999999999.00", kRefused},
  });
}

}  // namespace
}  // namespace tallyvale
