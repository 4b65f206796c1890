// Decimal commas are recognised from the document's amounts together and exchanged word by word.
#include "tallyvale/number_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_builder.h"

namespace tallyvale {
namespace {

using testing::text_lines;

// Each case hands all of its lines to reads_decimal_comma together. One comma-cent amount and one
// point-cent amount stay false, while four comma-cent amounts outvote the single 30.00 and give
// true.
TEST(ReadsDecimalComma, DecidesFromEveryAmount) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool decimal_comma;
  };
  const Case cases[] = {
      {"comma cents and dot groups", {"SOLDE 2.230,11", "CB LYON 13,30"}, true},
      {"a signed amount", {"Solde au 01/03/20 -372,68"}, true},
      {"US amounts", {"BALANCE 1,234.56", "FEE 13.30"}, false},
      {"as many decimal points stay US", {"CB 13,30", "FEE 13.30"}, false},
      {"a stray decimal point among commas",
       {"CB 13,30", "CB 1,20", "VIR 100,00", "SOLDE 2.230,11", "G3 30.00"},
       true},
      {"no amounts with cents", {"REF 1,234", "PAGE 1.2"}, false},
      {"dates and references are no amounts", {"02/06/2014", "HT.20140701.063716"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reads_decimal_comma(text_lines(c.lines)), c.decimal_comma);
  }
}

TEST(SwapDecimalMarks, ExchangesAmountWordsOnlyAndTwiceGivesTheTextBack) {
  struct Case {
    std::string text;
    std::string swapped;
  };
  // In the last case, the dotted reference, the three-decimal 0,119€ and the four-digit group in
  // 1.2345,00 are all left untouched.
  const Case cases[] = {
      {"SOLDE 2.230,11", "SOLDE 2,230.11"},
      {"VIR -1.200.000,00 LOYER", "VIR -1,200,000.00 LOYER"},
      {"CB 0506 13,30", "CB 0506 13.30"},
      {"HT.20140701.063716 0,119€ 1.2345,00", "HT.20140701.063716 0,119€ 1.2345,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(swap_decimal_marks(c.text), c.swapped);
    // Swapping the expected text again must give the input back, so the exchange has to be its own
    // inverse on every case.
    EXPECT_EQ(swap_decimal_marks(c.swapped), c.text);
  }
}

}  // namespace
}  // namespace tallyvale
