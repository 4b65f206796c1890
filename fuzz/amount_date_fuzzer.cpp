// The readers of printed amounts and dates on any text, with the promises their headers make:
// a sign only where the text marked one, real calendar dates that read back as themselves, and
// periods that never end before they start.
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "tallyvale/amount.h"
#include "tallyvale/date.h"

namespace {

using namespace tallyvale;

void check_amount(std::string_view text) {
  const std::optional<ParsedAmount> amount = parse_amount(text);
  if (!amount) return;
  fuzz::require(amount->sign_marked ? (amount->sign == 1 || amount->sign == -1) : amount->sign == 0,
                "an amount's sign and its marker disagree");
  fuzz::require(amount->cents >= 0 || (amount->sign_marked && amount->sign == -1),
                "an amount is negative without a minus marker");
}

void check_date(const std::optional<CalendarDate>& date) {
  if (!date) return;
  fuzz::require(date->year() >= 1900 && date->year() <= 2100, "a date outside 1900 to 2100");
  const std::string written = format_date(*date);
  fuzz::require(parse_date(written) == date, "a date does not read back from its own text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  check_amount(text);
  check_date(parse_date(text));
  month_from_name(text);

  const std::optional<StatementPeriod> period = find_period_in_line(text);
  if (period) fuzz::require(period->start <= period->end, "a period ends before it starts");
  check_date(parse_row_date(text, period, kDefaultStatementYear));
  check_date(parse_row_date(text, std::nullopt, kDefaultStatementYear));
  return 0;
}
