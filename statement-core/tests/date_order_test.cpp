// Day-first dates are recognised from the document's dates together and exchanged word by word.
#include "tallyvale/date_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "line_builder.h"

namespace tallyvale {
namespace {

using testing::text_lines;

// Only a date that starts a line counts: a first part above 12 is evidence for day-first, a date
// whose second part is above 12 reads month-first and decides the other way, and a dotted number
// without a year such as 13.07 is taken for an amount.
TEST(ReadsDayFirst, DecidesFromEveryDateThatStartsACell) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool day_first;
  };
  const Case cases[] = {
      {"a day above 12", {"02/07 PAYMENT", "13/07 BREAKFAST 4.20"}, true},
      {"dashes and a year", {"01-07-2023 FEE", "24-07-2023 DUE"}, true},
      {"dots with a year", {"19.10.2019 SALAIRE 1.200,00"}, true},
      {"no part above 12 is no evidence", {"02/07 PAYMENT", "12/11 CAFE"}, false},
      {"a month-first date wins", {"13/07 CAFE", "07/14 SHOP"}, false},
      {"amounts with a dot are no dates", {"BREAKFAST", "13.07", "4.20"}, false},
      {"dates inside the text do not count", {"PAID ON 13/07 CARD 4.20"}, false},
      {"a posting mark", {"14/01/21* AUTOPAY"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reads_day_first(text_lines(c.lines)), c.day_first);
  }
}

// Only words shaped like day-month dates have their first two parts exchanged, keeping separator,
// year and trailing mark; the last case leaves a reference, a phone number and a year-first date
// untouched, and each output is swapped back to its input.
TEST(SwapDayAndMonth, ExchangesDateWordsOnlyAndTwiceGivesTheTextBack) {
  struct Case {
    std::string text;
    std::string swapped;
  };
  const Case cases[] = {
      {"13/07 CAFE 4.20", "07/13 CAFE 4.20"},
      {"1-12-2023 FEE", "12-1-2023 FEE"},
      {"19.10.2019 SALAIRE 1.200,00", "10.19.2019 SALAIRE 1.200,00"},
      {"14/01/21* AUTOPAY", "01/14/21* AUTOPAY"},
      {"REF 123/4567 1-800-555-0100 2026-12-15", "REF 123/4567 1-800-555-0100 2026-12-15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(swap_day_and_month(c.text), c.swapped);
    EXPECT_EQ(swap_day_and_month(c.swapped), c.text);
  }
}

}  // namespace
}  // namespace tallyvale
