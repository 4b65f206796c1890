// The careful reading on small statements of each layout family the standard rows do not read,
// and the reading chain around it. Every family must reconcile as printed and must stay out of
// balance when one of its amounts is altered: the careful reading explains, it never balances.
#include "tallyvale/careful_reading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "span_builder.h"
#include "tallyvale/entry.h"
#include "tallyvale/parse.h"
#include "tallyvale/records_json.h"
#include "tallyvale/statement_reading.h"
#include "three_page_statement.h"

namespace tallyvale {
namespace {

using testing::Cell;
using testing::SpanBuilder;

// A page printed from a browser's reading view: every line one run of text at the margin.
std::vector<PageSpan> reading_view(const std::vector<std::string>& lines) {
  // Every reading view shares these builder arguments with the repeated-row test further down;
  // whatever they set, each line given below becomes a row of its own.
  SpanBuilder page(9, 11.25, 30);
  for (const std::string& line : lines)
    page.row({{34, line}});
  // Spans come back in the order their rows were added, so the reading order of the view is the
  // order of the lines passed in.
  return page.spans();
}

// A card statement with its table in reading order, an order-number line under a row, a
// subtotal, interest rows of 0.00 and a reward-points table that repeats a purchase.
std::vector<PageSpan> card_in_reading_order(const std::string& altered) {
  // With an empty argument the bookshop row prints 14.16 and, in the holder's terms, −10.99 +
  // 10.99 − 14.16 − 100.00 = −114.16, the New Balance owed. The order-number line, the 0.00
  // interest row, the fee total and the points table must add no record, so exactly three amounts
  // remain.
  return reading_view({
      "ACCOUNT SUMMARY",
      "Previous Balance $10.99",
      "Payment, Credits -$10.99",
      "Purchases +$114.16",
      "New Balance $114.16",
      "Minimum Payment Due $35.00",
      "Opening/Closing Date 12/05/20 - 01/04/21",
      "Date of",
      "Transaction Merchant Name or Transaction Description $ Amount",
      "01/01 AUTOMATIC PAYMENT - THANK YOU -10.99",
      "12/21 BOOKSHOP ONLINE SEATTLE WA " + (altered.empty() ? "14.16" : altered),
      "Order Number 123-456789",
      "12/22 HARDWARE STORE 100.00",
      "01/04 INTEREST CHARGED ON PURCHASES 0.00",
      "Total fees charged in 2021 $0.00",
      "Date of",
      "Transaction Merchant Name or Transaction Description $ Amount Rewards",
      "12/20 MARKETPLACE PAID WITH POINTS 32.43 3,243",
  });
}

// Amounts on the lines after their dated line, a sign printed apart from its number, a
// foreign-currency amount and an exchange rate that are not money of the row.
std::vector<PageSpan> card_with_amounts_below(const std::string& altered) {
  // As the family table expects: 65.71 − 65.71 + 49.23 + 10.00 = 59.23. Each dated line prints no
  // amount, so its money stands on a later line; the CAD figure and the exchange rate stay text,
  // and the lone $59.23 and the total line make no row.
  return reading_view({
      "Previous Balance $65.71",
      "Transactions + $59.23",
      "New Balance = $59.23",
      "Date Description Amount",
      "Jan 16 AUTOPAY PAYMENT",
      "16-Jan",
      "- $65.71",
      "Date Description Amount",
      "Dec 22 CAFE TORONTO",
      "63.21 CAD",
      "1.283903676 Exchange Rate",
      altered.empty() ? "$49.23" : altered,
      "Dec 30 NEWSPAPER SUBSCRIPTION $10.00",
      "$59.23",
      "Total Transactions for This Period $59.23",
  });
}

// A checking account in real columns: withdrawals, deposits and a balance printed only on a
// day's last row, a row without description, in-table balance rows and a daily balance table.
std::vector<PageSpan> checking_in_columns(const std::string& altered) {
  // Default builder arguments; cells stand at fixed x positions, so the Withdrawals (330),
  // Deposits (410) and Balance (500) headers give the columns each amount is judged by.
  SpanBuilder page;
  // The Beginning and Ending balance rows sit inside the table with a date, yet they give balances
  // and not records; the daily balance table after the skip repeats running balances only.
  page.row({{40, "Account activity"}})
      .row({{40, "Date"},
            {100, "Description"},
            {330, "Withdrawals"},
            {410, "Deposits"},
            {500, "Balance"}})
      .row({{40, "07/14"}, {100, "Beginning balance"}, {500, "1,000.00"}})
      .row({{40, "07/15"}, {100, "PAYROLL DEPOSIT"}, {410, "2,500.00"}})
      .row({{40, "07/15"}, {100, "GROCERY MARKET"}, {330, "120.45"}, {500, "3,379.55"}})
      .row({{40, "07/16"}, {330, altered.empty() ? "79.55" : altered}, {500, "3,300.00"}})
      .row({{40, "07/20"}, {100, "ONLINE TRANSFER TO"}, {330, "300.00"}, {500, "3,000.00"}})
      .row({{100, "SAVINGS REF 12345"}})
      .row({{40, "07/31"}, {100, "Ending balance"}, {500, "3,000.00"}})
      .skip(30)
      .row({{40, "Date"}, {200, "Ending daily balance"}})
      .row({{40, "07/15"}, {200, "3,379.55"}})
      .row({{40, "07/16"}, {200, "3,300.00"}});
  // Expected reading: 1,000.00 + 2,500.00 − 120.45 − 79.55 − 300.00 = 3,000.00 over four records.
  // The altered 79.50 leaves the rows five cents above the printed ending balance.
  return page.spans();
}

// Debit and credit columns that both print, one of them 0.00; balances as a label beside
// its value under the table.
std::vector<PageSpan> both_columns_printed(const std::string& altered) {
  // Both amount columns print on every row, so one cell of each row holds 0.00 and must be passed
  // over rather than read as a second transaction.
  SpanBuilder page;
  // The balances sit outside the table as a label with its value at x 200, once above the header
  // and once under the last row.
  page.row({{40, "Opening balance"}, {200, "500.00"}})
      .row({{40, "Txn Date"},
            {110, "Particulars"},
            {320, "Debit"},
            {400, "Credit"},
            {480, "Balance"}})
      .row({{40, "03/02/2026"},
            {110, "SALARY"},
            {320, "0.00"},
            {400, "1,200.00"},
            {480, "1,700.00"}})
      .row({{40, "03/05/2026"},
            {110, "RENT"},
            {320, altered.empty() ? "900.00" : altered},
            {400, "0.00"},
            {480, "800.00"}})
      .row({{40, "Closing balance"}, {200, "800.00"}});
  // 500.00 + 1,200.00 − 900.00 = 800.00; with the altered 909.00 the rows reach 791.00 against the
  // printed 800.00.
  return page.spans();
}

// Two accounts in one file, each with in-table opening and closing rows and a category column.
std::vector<PageSpan> two_accounts(const std::string& altered) {
  // Only the first account is read by default: 5.00 − 3.00 + 100.00 = 102.00. The second (1,000.00
  // − 100.00 = 900.00) is reached only when account 2 is chosen, as a later test does, and the
  // altered $100.01 stays in the first account.
  return reading_view({
      "DATE DESCRIPTION CATEGORY AMOUNT BALANCE",
      "Jan 1 Opening Balance $5.00",
      "Jan 6 Money sent to A FRIEND Debit - $3.00 $2.00",
      "Jan 12 Deposit from Savings Credit + " + (altered.empty() ? "$100.00" : altered) +
          " $102.00",
      "Jan 31 Closing Balance $102.00",
      "DATE DESCRIPTION CATEGORY AMOUNT BALANCE",
      "Jan 1 Opening Balance $1,000.00",
      "Jan 12 Withdrawal to Checking Debit - $100.00 $900.00",
      "Jan 31 Closing Balance $900.00",
  });
}

// An upright page that prints its page number at the top and a line naming the statement at
// the bottom: the standard orientation check turns such a page over.
std::vector<PageSpan> page_number_on_top(const std::string& altered) {
  // Default builder; the page number is the first row and the statement's footer comes 500 units
  // lower after the skip, the arrangement the standard orientation check misreads.
  SpanBuilder page;
  // Previous and new balance print beside their labels at x 300, above a table with one signed
  // Amount column and a Balance column.
  page.row({{480, "Page 1 of 1"}})
      .row({{40, "Previous balance"}, {300, "$200.00"}})
      .row({{40, "New balance"}, {300, "$150.00"}})
      .skip(20)
      .row({{40, "Date"}, {100, "Description"}, {400, "Amount"}, {480, "Balance"}})
      .row({{40, "04/03"}, {100, "CARD REFUND"}, {400, "25.00"}, {480, "225.00"}})
      .row({{40, "04/09"},
            {100, "HARDWARE STORE"},
            {400, altered.empty() ? "-75.00" : altered},
            {480, "150.00"}})
      .skip(500)
      .row({{40, "Questions about this statement? Call the number on the back."}});
  // 200.00 + 25.00 − 75.00 = 150.00; the altered −57.00 leaves the rows 18.00 above the printed
  // new balance.
  return page.spans();
}

// A checking statement in real columns whose sections sign unsigned amounts, whose checks print
// their number before the date, and whose daily ending balances form a table of their own.
std::vector<PageSpan> checking_by_sections(const std::string& altered) {
  // The summary's INSTANCES column at x 300 prints counts (1 and 3) beside amounts at x 400; the
  // counts must never be read as money.
  SpanBuilder page;
  // Sections repeat the DATE / DESCRIPTION / AMOUNT header; the checks section instead prints
  // CHECK NO. first and the date third, with a caret as the only description.
  page.row({{40, "CHECKING SUMMARY"}, {300, "INSTANCES"}, {400, "AMOUNT"}})
      .row({{40, "Beginning Balance"}, {400, "$4,000.00"}})
      .row({{40, "Deposits and Additions"}, {300, "1"}, {400, "1,500.00"}})
      .row({{40, "Ending Balance"}, {300, "3"}, {400, "$4,850.00"}})
      .skip(20)
      .row({{40, "DEPOSITS AND ADDITIONS"}})
      .row({{40, "DATE"}, {100, "DESCRIPTION"}, {450, "AMOUNT"}})
      .row({{40, "06/03"}, {100, "Client Payment Invoice 1042"}, {450, "1,500.00"}})
      .row({{40, "Total Deposits and Additions"}, {450, "$1,500.00"}})
      .row({{40, "CHECKS PAID"}})
      .row({{40, "CHECK NO."}, {120, "DESCRIPTION"}, {300, "DATE PAID"}, {450, "AMOUNT"}})
      .row({{40, "1043"}, {120, "^"}, {300, "06/10"}, {450, altered.empty() ? "250.00" : altered}})
      .row({{40, "ELECTRONIC WITHDRAWALS"}})
      .row({{40, "DATE"}, {100, "DESCRIPTION"}, {450, "AMOUNT"}})
      .row({{40, "06/12"}, {100, "Utility Company Autopay"}, {450, "400.00"}})
      .skip(20)
      .row({{40, "DAILY ENDING BALANCE"}})
      .row({{40, "DATE"}, {120, "AMOUNT"}, {300, "DATE"}, {400, "AMOUNT"}})
      .row({{40, "06/03"}, {120, "5,500.00"}, {300, "06/10"}, {400, "5,250.00"}});
  // Amounts print unsigned and the expected reading makes the check and withdrawal debits:
  // 4,000.00 + 1,500.00 − 250.00 − 400.00 = 4,850.00. The section total and the daily ending
  // balance table add no records; the altered 205.00 leaves a 45.00 gap.
  return page.spans();
}

// A card whose summary prints its labels in one row and their values in the row under it.
std::vector<PageSpan> card_with_summary_row(const std::string& altered) {
  // Labels at x 40, 160, 260 and 360 take the values directly under them in the next row, so
  // Previous Balance pairs with $320.00 and New Balance with $87.40.
  SpanBuilder page;
  // The signed values −$320.00 and +$87.40 under Payments and Purchases are summary terms, not
  // balances.
  page.row({{40, "Previous Balance"}, {160, "Payments"}, {260, "Purchases"}, {360, "New Balance"}})
      .row({{40, "$320.00"}, {160, "-$320.00"}, {260, "+$87.40"}, {360, "$87.40"}})
      .row({{40, "Credit Limit"}, {160, "$5,000.00"}})
      .skip(20)
      .row({{40, "Trans Date"}, {110, "Post Date"}, {180, "Description"}, {450, "Amount"}})
      .row({{40, "05/02"}, {110, "05/03"}, {180, "ONLINE PAYMENT THANK YOU"}, {450, "-320.00"}})
      .row({{40, "05/07"}, {110, "05/08"}, {180, "BOOKS AND MORE"}, {450, "42.40"}})
      .row({{40, "05/19"},
            {110, "05/20"},
            {180, "FUEL STATION 22"},
            {450, altered.empty() ? "45.00" : altered}});
  // In the holder's terms: −320.00 + 320.00 − 42.40 − 45.00 = −87.40. The Credit Limit row prints
  // a value beside its label and gives no balance.
  return page.spans();
}

// A card in reading order: its summary prints a list of labels and then the list of their
// values, a row marks its posting date with "*", a section title stands apart from the rows it
// names, legal text mentions column words, and a side panel prints the due date and an amount.
std::vector<PageSpan> card_summary_as_lists(const std::string& altered) {
  // The label lists are answered by value lists in the same order: the four labels take $11.48,
  // −$11.48, +$34.14 and +$0.95. Expected: −11.48 + 11.48 − 15.00 − 19.14 − 0.95 = −35.09; the
  // charity row stays a charge under the Credits title, the legal line joins nothing, and the
  // panel's date with $35.09 makes no row.
  return reading_view({
      "Closing Date 01/26/21",
      "New Balance",
      "Minimum Payment Due",
      "$35.09",
      "$0.70",
      "Previous Balance",
      "Payments/Credits",
      "New Charges",
      "Fees",
      "$11.48",
      "-$11.48",
      "+$34.14",
      "+$0.95",
      "Date Description Amount",
      "01/12/21* AUTOPAY PAYMENT RECEIVED - THANK YOU",
      "-$11.48",
      "Credits",
      "12/26/20 CHARITY NEW YORK NY",
      "$15.00",
      "the date your bank will debit your account may differ from the date above",
      "01/05/21 BOOKS ONLINE",
      altered.empty() ? "$19.14" : altered,
      "01/26/21 ANNUAL MEMBERSHIP FEE $0.95",
      "Late Payment Warning:",
      "02/20/21",
      "$35.09",
  });
}

// A card from abroad in real columns: dates day first, credits in parentheses, the opening
// balance as a row of the table and the closing one as the amount due.
std::vector<PageSpan> card_day_first(const std::string& altered) {
  // Default builder; dates such as 13/07 and 22/07 can only be day first, and the statement date
  // row gives the year.
  SpanBuilder page;
  // The header row's labels sit over values that are a date, a date and an amount; none of them is
  // a balance.
  page.row({{56, "STATEMENT DATE"}, {146, "PAYMENT DUE DATE"}, {238, "TOTAL MINIMUM DUE"}})
      .row({{68, "01-08-2023"}, {161, "24-08-2023"}, {258, "50.00"}})
      .skip(20)
      .row({{52, "TRANSACTION DATE"}, {200, "DESCRIPTION"}, {496, "AMOUNT (SGD)"}})
      .row({{199, "LAST MONTH'S BALANCE"}, {522, "412.16"}})
      .row({{58, "02/07"}, {199, "PAYMENT BY INTERNET"}, {520, "(412.16)"}})
      .row({{58, "13/07"}, {199, "SUNRISE TOAST"}, {330, "SINGAPORE"}, {530, "3.20"}})
      .row({{58, "22/07"},
            {199, "DRIVE-THRU"},
            {330, "SINGAPORE"},
            {522, altered.empty() ? "238.79" : altered}})
      .row({{58, "18/07"}, {199, "CASH REBATE"}, {528, "(1.38)"}})
      .row({{199, "TOTAL"}, {522, "240.61"}})
      .row({{200, "TOTAL AMOUNT DUE"}, {522, "240.61"}});
  // Expected: −412.16 + 412.16 − 3.20 − 238.79 + 1.38 = −240.61, the TOTAL AMOUNT DUE. Records
  // keep their printed order although 18/07 follows 22/07, parentheses mark the holder's credits,
  // and neither TOTAL row becomes a record.
  return page.spans();
}

// A French current account: dates day first, cents after a comma with dots between
// thousands, the balance on a date before the rows and after them, margin text beside the rows
// (a digit, and a reference printed upwards), and a savings account after the first one.
std::vector<PageSpan> french_account(const std::string& altered) {
  // Debit and credit are told apart only by x: 30,00 at 440 stands under the debit header at 416,
  // and 1.900,00 at 510 under the credit header at 487.
  SpanBuilder page;
  // The same header opens both tables, so the two accounts share one column layout and differ only
  // in their values.
  const std::vector<testing::Cell> header = {{63, "Date"},
                                             {98, "Date valeur"},
                                             {161, "Op\xC3\xA9ration"},
                                             {416,
                                              "D\xC3\xA9"
                                              "bit euros"},
                                             {487,
                                              "Cr\xC3\xA9"
                                              "dit euros"}};
  // Expected: 1.715,64 − 30,00 + 1.900,00 − 5,59 = 3.580,05, each amount read with a comma before
  // the cents and dots between thousands; the savings table after the skip is the second account.
  page.row({{48, "RELEVE ET INFORMATIONS BANCAIRES"}})
      .row(header)
      .row({{158, "SOLDE CREDITEUR AU 02/06/2014"}, {510, "1.715,64"}})
      .row({{52, "02/06/2014"}, {100, "02/06/2014"}, {148, "RETRAIT DAB 2905"}, {440, "30,00"}})
      .row({{148, "CR CENTRE EST"}, {221, "CARTE 02892630"}})
      .row({{4, "2"},
            {52, "13/06/2014"},
            {100, "13/06/2014"},
            {148, "VIR ENTREPRISES HABITAT"},
            {510, "1.900,00"}})
      .row({{52, "27/06/2014"},
            {100, "27/06/2014"},
            {148, "PAIEMENT CB 2606 7,58 USD"},
            {440, altered.empty() ? "5,59" : altered}})
      .row({{62,
             "R\xC3\xA9"
             "f : 006"},
            {168, "SOLDE CREDITEUR AU 30/06/2014"},
            {512, "3.580,05"}})
      .skip(20)
      .row(header)
      .row({{152, "SOLDE CREDITEUR AU 02/06/2014"}, {503, "6.200,00"}})
      .row({{52, "19/06/2014"}, {100, "16/06/2014"}, {148, "VIR AVANT DEPART"}, {428, "1.000,00"}});
  // From here the spans are edited by hand, after the builder has produced them.
  std::vector<PageSpan> spans = page.spans();
  // The paid row is found as the first span whose text is 27/06/2014; its first cell prints that
  // date, which the value date in the same row repeats later in the vector.
  const auto paid = std::find_if(spans.begin(), spans.end(),
                                 [](const PageSpan& span) { return span.text == "27/06/2014"; });
  // The reference is added on page 1 at x 4.2, two units lower than the paid row's baseline, and
  // after every other span in the vector, so it stands in the margin beside the table rather than
  // in reading order.
  spans.push_back(PageSpan{1, 4.2, paid->y + 2, 13.3, 168.3, "HT.20140701.063716.0012"});
  return spans;
}

// A Russian account: labels and headers in Cyrillic capitals, dates with dots, and a currency
// code after each balance.
std::vector<PageSpan> russian_account(const std::string& altered) {
  // Default builder; the opening balance prints on the account line with a date, and each balance
  // carries the code RUB after its value.
  SpanBuilder page;
  // The amount column's header names its currency in parentheses; amounts in the rows print
  // without it.
  page.row({{14, "Выписка"}})
      .row({{22, "Счёт: текущий"}, {358, "Входящий остаток на 18.06.2015"}, {527, "6.40 RUB"}})
      .row({{22, "Дата"}, {84, "Плательщик / Получатель"}, {284, "Операция"}, {509, "Сумма (RUB)"}})
      .row({{22, "17.06.2015"}, {84, "IVANOV PETR"}, {284, "Перевод"}, {547, "-1.00"}})
      .row({{22, "18.06.2015"},
            {84, "IVANOV PETR"},
            {284, "Возврат"},
            {550, altered.empty() ? "3.00" : altered}})
      .row({{303, "ИСХОДЯЩИЙ ОСТАТОК НА 18.06.2015"}, {527, "8.40 RUB"}});
  // 6.40 − 1.00 + 3.00 = 8.40; the altered 3.01 leaves the rows one cent above the closing
  // balance.
  return page.spans();
}

// A British current account: the day's date printed once for all of its rows, descriptions
// over several lines with the amount on the last, the day's balance on its last row, balances
// carried between pages, and a fee named inside a description.
std::vector<PageSpan> british_account(const std::string& altered) {
  // Default builder; the year only appears in the statement line, so dates such as 7 May take 2013
  // from it.
  SpanBuilder page;
  // The Payments (379) and Receipts (458) headers sort the amounts; the cheque number 101292 at x
  // 315 stands left of both and is no amount.
  const std::vector<testing::Cell> header = {
      {62, "Date"}, {96, "Description"}, {379, "Payments"}, {458, "Receipts"}, {536, "Balance"}};
  // Page 1: 1,000.00 − 250.00 − 36.24 = 713.76, carried forward as an interim balance. The direct
  // debit has no date of its own and must take 7 May from the row above.
  page.row({{371, "Statement for 4 May - 5 Jun 2013"}})
      .row(header)
      .row({{96, "Balance brought forward"}, {531, "1,000.00"}})
      .row({{62, "7 May"}, {96, "Cheque issued"}, {315, "101292"}, {391, "250.00"}})
      .row({{96, "Direct debit to Phone Co"}})
      .row({{96, "Ref:-Ged19052201"}, {396, "36.24"}, {531, "713.76"}})
      .row({{96, "Interim balance carried forward"}, {532, "713.76"}})
      .page(2)
      .row(header)
      .row({{96, "Interim balance brought forward"}, {532, "713.76"}})
      .row({{62, "10 May"}, {96, "Debit card payment to Online Storage"}})
      .row({{96, "USD 9.99 on 07 May at Visa Exchange Rate"}})
      .row({{96, "1.544600. The final GBP amount includes a"}})
      .row({{96, "Non-Sterling Transaction Fee of 0.18"}, {401, "6.65"}})
      .row({{96, "Deposit re invoice 44"},
            {457, altered.empty() ? "500.00" : altered},
            {531, "1,207.11"}})
      .row({{62, "5 Jun"}, {96, "Balance carried forward"}, {539, "1,207.11"}});
  // Page 2 brings 713.76 forward, then − 6.65 + 500.00 = 1,207.11. The fee of 0.18 and USD 9.99
  // inside the description are not the row's money; its amount is 6.65 on the fourth line.
  return page.spans();
}

// An Indian card: its summary a formula ("Previous Balance + Purchases - Payments") whose values
// stand under a line of operators, the amount due under a row of labels that reads like a
// header, a symbol font's rupee sign printed as "`", reward points and foreign amounts beside
// the amount, a credit marked "CR" on the line under its row, and a payment marked "CR".
std::vector<PageSpan> indian_card(const std::string& altered) {
  // Default builder; the total due prints under its label with a backquote where the rupee sign
  // should be.
  SpanBuilder page;
  // The labels over the values read like a table header, yet only a date and the minimum due stand
  // under them.
  page.row({{90, "Statement Date"}, {269, "Minimum Amount Due"}, {430, "Your Total Amount Due"}})
      .row({{98, "23/04/2019"}, {300, "300.00"}})
      .row({{417, "` 5,882.52"}})
      .row({{40, "Previous Balance"},
            {160, "Purchases/ Charges"},
            {280, "Cash Advances"},
            {400, "Payments/Credits"}})
      .row({{135, "+"}, {255, "+"}, {375, "-"}, {495, "="}})
      .row({{60, "3,410.51"}, {180, "6,481.76"}, {300, "0.00"}, {420, "4,009.75"}})
      .row({{48, "Credit Limit"}, {170, "83,000.00"}})
      .skip(20)
      .row({{40, "Date"},
            {100, "Ref. Number"},
            {210, "Transaction Details"},
            {393, "Currency"},
            {508, "Amount(in `)"}})
      .row({{31, "21/03/2019"},
            {100, "7456822909"},
            {210, "DISCOUNT ON FUEL"},
            {371, "0.00"},
            {489, "0.00"}})
      .row({{542, "0.75 CR"}})
      .row({{31, "22/03/2019"},
            {100, "7456822908"},
            {210, "SERVICE STATION"},
            {371, "0.00"},
            {489, "0.00"},
            {545, "6,481.76"}})
      .row({{31, "28/03/2019"},
            {100, "0016725004"},
            {210, "PAYMENT RECEIVED, THANK"},
            {371, "0.00"},
            {489, "0.00"},
            {533, altered.empty() ? "4,009.00 CR" : altered}})
      .row({{210, "YOU"}});
  // The formula 3,410.51 + 6,481.76 + 0.00 − 4,009.75 = 5,882.52 gives both balances. Rows read
  // 0.75 CR from the line below, 6,481.76 and 4,009.00 CR, and −3,410.51 + 0.75 − 6,481.76 +
  // 4,009.00 = −5,882.52; the CR amounts sum to the printed 4,009.75.
  return page.spans();
}

// An Indian savings account: amounts grouped in lakhs ("1,40,000.00"), the opening balance
// glued to its label's colon, the year of a date on the line under it, and no closing balance
// but the last running one.
std::vector<PageSpan> indian_account(const std::string& altered) {
  // Default builder; the opening balance is glued to the colon of its label, and the years of both
  // dates stand on the line under each row.
  SpanBuilder page;
  // The first row of records joins both dates and the description in one span at x 40.
  page.row({{36, "Balance as on 16 Apr 2018 :75,222.71"}})
      .row({{36, "Account Statement from 16 Apr 2018 to 16 Oct 2018"}})
      .skip(20)
      .row({{38, "Txn Date"},
            {91, "Value"},
            {144, "Description"},
            {276, "Ref No./Cheque"},
            {389, "Debit"},
            {449, "Credit"},
            {519, "Balance"}})
      .row({{40, "3 May 2018 3 May 2018 MCC ISSUE CHARGES"},
            {276, "38976288"},
            {392, "88.50"},
            {517, "75,134.21"}})
      .row({{57, "17 May"},
            {110, "17 May BY TRANSFER-INB"},
            {276, "ITR3333997"},
            {438, "1,40,000.00"},
            {509, "2,15,134.21"}})
      .row({{67, "2018"}, {120, "2018"}, {276, "TRANSFER"}})
      .row({{58, "29 Aug"},
            {111, "29 Aug CHEQUE WDL"},
            {367, altered.empty() ? "2,00,000.00" : altered},
            {517, "15,134.21"}})
      .row({{67, "2018"}, {120, "2018 TRANSFER BY CHEQUE"}});
  // No closing balance is printed: the ending balance is the last running one, 75,222.71 − 88.50 +
  // 1,40,000.00 − 2,00,000.00 = 15,134.21, with lakh grouping read as thousands. The cheque at x
  // 367 stands left of the Debit header.
  return page.spans();
}

// A corporate card whose summary labels print their currency in parentheses.
std::vector<PageSpan> card_currency_labels(const std::string& altered) {
  // Default builder; each summary label ends with "(Rs.)", so the currency belongs to the label
  // and not to the value under it.
  SpanBuilder page;
  // The statement period prints both dates with month names and hyphens, in one span beside its
  // label.
  page.row({{325, "Statement Period"}, {433, "2-Feb-2023 To 1-Mar-2023"}})
      .row({{46, "Previous Amount Due (Rs.)"},
            {200, "Purchases & Other Charges (Rs.)"},
            {358, "Payments (Rs.)"},
            {447, "Total Amount Due (Rs.)"}})
      .row({{82, "2,52,493.29"}, {224, "4,85,894.37"}, {366, "2,60,000.00"}, {476, "4,78,387.66"}})
      .skip(20)
      .row({{71, "DATE"}, {192, "TRANSACTION DETAILS"}, {390, "SPENDS AREA"}, {478, "AMOUNT(Rs.)"}})
      .row({{61, "24/02/2023"}, {130, "PAYMENT RECEIVED-NEFT"}, {492, "2,60,000.00Cr"}})
      .row({{61, "01/02/2023"},
            {130, "BUZZWORTHY"},
            {375, "Services"},
            {492, altered.empty() ? "4,85,894.37" : altered}});
  // −2,52,493.29 + 2,60,000.00 − 4,85,894.37 = −4,78,387.66. The "Cr" glued to the payment makes
  // it the holder's credit, and "Services" under SPENDS AREA joins no amount.
  return page.spans();
}

// A French account with thousands set apart by spaces, its period only in the dates of its
// balances, an amount in francs inside the closing label, and a coded line with decimal points.
std::vector<PageSpan> french_spaced_thousands(const std::string& altered) {
  // Default builder; the coded line at the top ends in 30.00 and must not become a balance.
  SpanBuilder page;
  // Debit at x 463 and Crédit at x 543 sort the amounts; the opening and closing labels carry
  // their own dates.
  page.row({{28, "59100 ROUBAIX"}, {327, "I G3 0 E109A00 2095080 002 30.00"}})
      .skip(20)
      .row({{142, "Date"},
            {171, "D\xC3\xA9tail des op\xC3\xA9rations en euros"},
            {463,
             "D\xC3\xA9"
             "bit"},
            {543,
             "Cr\xC3\xA9"
             "dit"}})
      .row({{171, "SOLDE PRECEDENT AU 01/02/20"}, {535, "4 161,82"}})
      .row({{142, "06/02"}, {170, "VIR SEPA DECATHLON"}, {541, "227,65"}})
      .row(
          {{142, "17/02"}, {170, "PRLV SEPA LOYER"}, {455, altered.empty() ? "1 200,00" : altered}})
      .row({{171, "NOUVEAU SOLDE CREDITEUR AU 01/03/20 (en francs : 20 921,77)"},
            {535, "3 189,47"}});
  // 4 161,82 + 227,65 − 1 200,00 = 3 189,47, the space inside each amount read as a thousands gap.
  // The francs figure inside the closing label is not the balance, and the period start 2020-02-01
  // comes from the opening balance's date.
  return page.spans();
}

// A checking account whose column names stand over two lines ("Ending daily" over "balance"),
// a check number column, a description running onto a second line, and balances printed as
// sentences with their dates ("Beginning balance on 7/1").
std::vector<PageSpan> checking_two_line_header(const std::string& altered) {
  // Default builder; the summary sentences give both balances with their dates, and the
  // withdrawals line prints its sign apart from 200.00.
  SpanBuilder page;
  // The beginning sentence at x 40 holds the label, the date 7/1 and the value in one span.
  page.row({{40, "Beginning balance on 7/1 $1,000.00"}})
      .row({{40, "Deposits/Additions 500.00"}})
      .row({{40, "Withdrawals/Subtractions - 200.00"}})
      .row({{40, "Ending balance on 7/31 $1,300.00"}})
      .skip(20)
      .row({{40, "Transaction history"}})
      .row({{80, "Check"}, {330, "Deposits/"}, {400, "Withdrawals/"}, {480, "Ending daily"}})
      .row({{40, "Date"},
            {80, "Number"},
            {130, "Description"},
            {330, "Additions"},
            {400, "Subtractions"},
            {490, "balance"}})
      .row({{40, "7/3"}, {130, "ATM CASH DEPOSIT"}, {335, "500.00"}})
      .row({{40, "7/5"}, {80, "1234"}, {130, "Check"}, {405, "100.00"}, {490, "1,400.00"}})
      .row({{40, "7/8"}, {130, "PURCHASE AUTHORIZED ON 07/06 COFFEE SHOP"}, {410, "4.50"}})
      .row({{130, "S123 CARD 9999"}})
      .row({{40, "7/9"},
            {130, "ONLINE TRANSFER TO SAVINGS"},
            {405, altered.empty() ? "95.50" : altered},
            {490, "1,300.00"}})
      .row({{130, "Ending balance on 7/31"}, {490, "1,300.00"}});
  // Expected: 1,000.00 + 500.00 − 100.00 − 4.50 − 95.50 = 1,300.00. 1234 in the check column at x
  // 80 is no amount, and the card line under the purchase joins its description.
  return page.spans();
}

// A card whose summary names stand over two lines and prints its total rounded to whole rupees,
// its terms exact; a refund and a payment marked "Cr".
std::vector<PageSpan> card_rounded_total(const std::string& altered) {
  // These builder arguments differ from the reading view's; the summary below is placed with
  // row_at at 200, 205, 210 and 228, so the two header lines stand close with the lone Total Dues
  // between them.
  SpanBuilder page(8, 11, 60);
  // The statement date is glued to its label's colon and gives the year of the rows.
  page.row({{250, "Statement Date:08/07/2019"}})
      .row({{264, "Payment Due Date"}, {395, "Total Dues"}, {487, "Minimum Amount Due"}})
      .row({{284, "28/07/2019"}, {400, "1,711.00"}, {514, "90.00"}})
      .skip(20)
      .row_at(200, {{264, "Opening"}, {329, "Payment/"}, {395, "Purchase/"}, {468, "Finance"}})
      .row_at(205, {{531, "Total Dues"}})
      .row_at(210, {{264, "Balance"}, {334, "Credits"}, {404, "Debits"}, {468, "Charges"}})
      .row_at(228, {{264, "1,000.00"},
                    {332, "500.00"},
                    {400, "1,200.40"},
                    {470, "10.15"},
                    {536, "1,711.00"}})
      .skip(200)
      .row({{248, "Domestic Transactions"}})
      .row({{48, "Date"}, {110, "Transaction Description"}, {498, "Amount (in Rs.)"}})
      .row({{38, "05/06/2019"},
            {112, "GROCERY MART KOLKATA"},
            {517, altered.empty() ? "900.40" : altered}})
      .row({{38, "07/06/2019"}, {112, "STORE REFUND"}, {517, "100.00 Cr"}})
      .row({{38, "08/06/2019"}, {112, "ELECTRONICS"}, {517, "300.00"}})
      .row({{38, "10/06/2019"}, {112, "PAYMENT RECEIVED"}, {517, "400.00 Cr"}})
      .row({{38, "08/07/2019"}, {112, "FINANCE CHARGES"}, {523, "10.15"}});
  // The terms give 1,000.00 − 500.00 + 1,200.40 + 10.15 = 1,710.55 owed while the summary prints
  // 1,711.00. Rows −900.40 + 100.00 − 300.00 + 400.00 − 10.15 from −1,000.00 reach −1,710.55, the
  // derived ending balance.
  return page.spans();
}

// One layout to read: its builder, an altered amount, and what the careful reading must give for
// the statement as printed.
struct Family {
  const char* name;
  // Called with an empty string for the statement as printed, or with the family's altered text to
  // replace exactly one amount.
  std::function<std::vector<PageSpan>(const std::string&)> spans;
  std::string altered;           // one amount of the statement, changed
  std::vector<int64_t> amounts;  // a card's in the holder's terms: charges negative
  // Opening and closing balances in cents, in the same terms as the amounts; for every family
  // listed, beginning plus the amounts equals ending.
  int64_t beginning;
  int64_t ending;
};

// Compared whole with the last warning, for both layouts that hold two accounts.
constexpr std::string_view kTwoAccounts =
    "This PDF holds 2 accounts; only the first one was read. To read another, give its number "
    "(tallyvale-cli parse --account 2).";

// A function-local static: the list is built on the first call and shared by both family tests, so
// its std::function members are made once.
const std::vector<Family>& families() {
  // Each entry's altered text replaces the amount its builder prints by default; for example the
  // bookshop row 14.16 becomes 14.61, a gap of 0.45.
  static const std::vector<Family> kFamilies = {
      {"card in reading order",
       card_in_reading_order,
       "14.61",
       {1099, -1416, -10000},
       -1099,
       -11416},
      {"card with amounts below",
       card_with_amounts_below,
       "$49.32",
       {-6571, 4923, 1000},
       6571,
       5923},
      {"checking in columns",
       checking_in_columns,
       "79.50",
       {250000, -12045, -7955, -30000},
       100000,
       300000},
      {"both columns printed", both_columns_printed, "909.00", {120000, -90000}, 50000, 80000},
      {"two accounts", two_accounts, "$100.01", {-300, 10000}, 500, 10200},
      {"page number on top", page_number_on_top, "-57.00", {2500, -7500}, 20000, 15000},
      {"checking by sections",
       checking_by_sections,
       "205.00",
       {150000, -25000, -40000},
       400000,
       485000},
      {"card with summary row",
       card_with_summary_row,
       "54.00",
       {32000, -4240, -4500},
       -32000,
       -8740},
      {"card day first", card_day_first, "238.97", {41216, -320, -23879, 138}, -41216, -24061},
      {"French account", french_account, "5,95", {-3000, 190000, -559}, 171564, 358005},
      {"Russian account", russian_account, "3.01", {-100, 300}, 640, 840},
      {"British account", british_account, "500.01", {-25000, -3624, -665, 50000}, 100000, 120711},
      {"Indian card", indian_card, "4,090.00 CR", {75, -648176, 400900}, -341051, -588252},
      {"Indian account",
       indian_account,
       "2,00,000.01",
       {-8850, 14000000, -20000000},
       7522271,
       1513421},
      {"card with currency labels",
       card_currency_labels,
       "4,85,894.73",
       {26000000, -48589437},
       -25249329,
       -47838766},
      {"French account with spaced thousands",
       french_spaced_thousands,
       "1 200,10",
       {22765, -120000},
       416182,
       318947},
      {"card with a rounded total",
       card_rounded_total,
       "900.41",
       {-90040, 10000, -30000, 40000, -1015},
       -100000,
       -171055},
      {"card summary as lists",
       card_summary_as_lists,
       "$19.41",
       {1148, -1500, -1914, -95},
       -1148,
       -3509},
  };
  // Returned by reference to the static, which lives until the program ends.
  return kFamilies;
}

// The amounts in the statement's record order, so comparing with a vector checks the values and
// their order together.
std::vector<int64_t> amounts_of(const StatementResult& statement) {
  std::vector<int64_t> amounts;
  for (const Transaction& tx : statement.transactions)
    amounts.push_back(tx.amount_cents);
  return amounts;
}

// Each family must be passed over by the standard reading and read by the careful one with exactly
// its amounts and balances.
TEST(CarefulReading, EachLayoutFamilyReconcilesAsPrinted) {
  for (const Family& family : families()) {
    SCOPED_TRACE(family.name);
    // The empty string asks the builder for the amounts as printed.
    const std::vector<PageSpan> spans = family.spans("");
    // If the standard reading were already final, the chain would keep it and never reach the
    // careful reading this test is about.
    EXPECT_FALSE(is_final_reading(parse_statement(spans, "s.pdf")));

    // Only spans and a file name: no other source of spans and no user choices.
    const StatementReading reading = run_reading_chain(spans, "s.pdf");
    const StatementResult& s = reading.statement;
    // The flag says the kept statement came from the careful reading.
    EXPECT_TRUE(reading.careful);
    // The status message is printed on failure to show why the family did not balance.
    EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
    EXPECT_EQ(amounts_of(s), family.amounts);
    EXPECT_EQ(s.metadata.beginning_balance_cents, family.beginning);
    EXPECT_EQ(s.metadata.ending_balance_cents, family.ending);
    // The warning naming the careful layout reading may stand anywhere in the list.
    EXPECT_TRUE(std::any_of(s.warnings.begin(), s.warnings.end(), [](const std::string& w) {
      return w.find("careful layout reading (pdf_text_layout)") != std::string::npos;
    }));
  }
}

// An altered amount must leave a nonzero discrepancy: the careful reading may not move or drop a
// figure to force a balance.
TEST(CarefulReading, OneAlteredAmountStaysOutOfBalance) {
  for (const Family& family : families()) {
    SCOPED_TRACE(family.name);
    // The altered spans go through the whole chain, so neither reading may reconcile them.
    const StatementReading reading = run_reading_chain(family.spans(family.altered), "s.pdf");
    EXPECT_FALSE(reading.statement.reconciliation.reconciled);
    EXPECT_NE(reading.statement.reconciliation.discrepancy_cents, 0);
  }
}

// read_statement_carefully skips the chain and reads the spans with the careful reading alone.
TEST(CarefulReading, RecordsKeepTheirDatesDescriptionsAndRunningBalances) {
  const StatementResult card = read_statement_carefully(card_in_reading_order(""), "c.pdf");
  ASSERT_EQ(card.transactions.size(), 3u);
  // The order-number line under the bookshop row joins its description after one space.
  EXPECT_EQ(card.transactions[1].description, "BOOKSHOP ONLINE SEATTLE WA Order Number 123-456789");
  // The period's first date 12/05/20 becomes 2020-12-05 and lets rows without a year take 2020 in
  // December and 2021 in January.
  EXPECT_EQ(card.metadata.period_start, "2020-12-05");
  EXPECT_EQ(card.transactions[0].date, "2021-01-01");
  EXPECT_EQ(card.transactions[1].date, "2020-12-21");
  // The statement type is reported in the last warning.
  EXPECT_NE(card.warnings.back().find("statement type: credit card"), std::string::npos);

  // Without a period, the closing date places rows printed without a year.
  const StatementResult closing = read_statement_carefully(
      reading_view({"Statement Closing Date 01/04/2021", "Previous Balance $0.00",
                    "New Balance $30.00", "Date Description Amount", "12/28 BOOKS 10.00",
                    "01/02 LUNCH 20.00"}),
      "y.pdf");
  // With the closing date 01/04/2021, 12/28 falls in the year before it and 01/02 in its own year.
  ASSERT_EQ(closing.transactions.size(), 2u);
  EXPECT_EQ(closing.transactions[0].date, "2020-12-28");
  EXPECT_EQ(closing.transactions[1].date, "2021-01-02");

  const StatementResult below = read_statement_carefully(card_with_amounts_below(""), "b.pdf");
  ASSERT_EQ(below.transactions.size(), 3u);
  // Both the foreign amount and the exchange rate stay in the description, each with its words.
  EXPECT_EQ(below.transactions[1].description, "CAFE TORONTO 63.21 CAD 1.283903676 Exchange Rate");

  const StatementResult checking = read_statement_carefully(checking_in_columns(""), "k.pdf");
  ASSERT_EQ(checking.transactions.size(), 4u);
  // The payroll row prints no balance, so it has none; the grocery row's 3,379.55 is kept as
  // 337955.
  EXPECT_EQ(checking.transactions[0].running_balance_cents, std::nullopt);
  EXPECT_EQ(checking.transactions[1].running_balance_cents, 337955);
  // The 07/16 row prints only a date, an amount and a balance: its description stays empty rather
  // than borrowing a neighbour's.
  EXPECT_EQ(checking.transactions[2].description, "");
  // The line under the transfer carries only a description, so it joins the row above it.
  EXPECT_EQ(checking.transactions[3].description, "ONLINE TRANSFER TO SAVINGS REF 12345");
  EXPECT_NE(checking.warnings.back().find("statement type: bank account"), std::string::npos);
  // The daily balance table's dates and amounts would otherwise look like two more records.
  EXPECT_EQ(checking.transactions.size(), 4u) << "the daily balance table adds no rows";

  // "CR" and "Dr" as words of their own, beside the amount or on the line under it.
  const auto with_markers = [](const std::string& refund) {
    // Markers stand beside an amount ("CR", "Dr.") or alone on the next line ("Dr", "Cr"); 100.00
    // + 50.00 − 10.00 − 5.00 + 5.00 = 140.00.
    return reading_view({"Opening balance 100.00", "Closing balance 140.00", "Date Details Amount",
                         "02/03 REFUND " + refund + " CR", "02/04 FEE 10.00", "Dr",
                         "02/05 CARD 5.00 Dr.", "02/06 CASHBACK 5.00", "Cr"});
  };
  const StatementResult markers = read_statement_carefully(with_markers("50.00"), "m.pdf");
  // The lone "Dr" under the fee makes it −10.00, and the lone "Cr" under the cashback keeps +5.00.
  EXPECT_EQ(amounts_of(markers), (std::vector<int64_t>{5000, -1000, -500, 500}));
  EXPECT_TRUE(markers.reconciliation.reconciled);
  // A refund of 50.01 leaves the rows one cent above 140.00.
  EXPECT_FALSE(read_statement_carefully(with_markers("50.01"), "m.pdf").reconciliation.reconciled);

  // Day-first dates are read as such, and printed as they were.
  const StatementResult abroad = read_statement_carefully(card_day_first(""), "d.pdf");
  ASSERT_EQ(abroad.transactions.size(), 4u);
  // 13/07 is read as 13 July, the year taken from the statement date.
  EXPECT_EQ(abroad.transactions[1].date, "2023-07-13");
  // raw_date keeps the text as printed, without a year.
  EXPECT_EQ(abroad.transactions[1].raw_date, "13/07");
  // The statement date 01-08-2023 ends the period as 1 August, day first.
  EXPECT_EQ(abroad.metadata.period_end, "2023-08-01");
  EXPECT_NE(abroad.warnings.back().find("number form: day first"), std::string::npos);

  // Amounts in descriptions are printed as they were, with their commas.
  const StatementResult french = read_statement_carefully(french_account(""), "f.pdf");
  ASSERT_EQ(french.transactions.size(), 3u);
  // The card line under the withdrawal joins its description; the margin digit 2 and the upward
  // reference join none.
  EXPECT_EQ(french.transactions[0].description, "RETRAIT DAB 2905 CR CENTRE EST CARTE 02892630");
  EXPECT_EQ(french.transactions[1].description, "VIR ENTREPRISES HABITAT");
  EXPECT_EQ(french.transactions[2].description, "PAIEMENT CB 2606 7,58 USD");
  // The second-to-last warning names the number form, since the last one is the two-accounts note.
  EXPECT_NE(french.warnings.end()[-2].find("number form: day first, decimal comma"),
            std::string::npos);
  EXPECT_EQ(french.warnings.back(), kTwoAccounts);

  // Rows under a day's date take it; a description over several lines stays whole.
  const StatementResult british = read_statement_carefully(british_account(""), "g.pdf");
  ASSERT_EQ(british.transactions.size(), 4u);
  // The direct debit takes 7 May from the cheque row above it.
  EXPECT_EQ(british.transactions[1].date, "2013-05-07");
  EXPECT_EQ(british.transactions[1].description, "Direct debit to Phone Co Ref:-Ged19052201");
  // The deposit takes 10 May, the last date printed above it.
  EXPECT_EQ(british.transactions[3].date, "2013-05-10");
  // All four lines of the card payment join in order with single spaces, the fee and the foreign
  // amount included.
  EXPECT_EQ(british.transactions[2].description,
            "Debit card payment to Online Storage USD 9.99 on 07 May at Visa Exchange Rate "
            "1.544600. The final GBP amount includes a Non-Sterling Transaction Fee of 0.18");

  // A credit under zeros in other columns keeps the description of its dated line.
  const StatementResult indian = read_statement_carefully(indian_card(""), "i.pdf");
  ASSERT_EQ(indian.transactions.size(), 3u);
  // The zeros in the Currency and Amount columns stay in the description, and the credit read from
  // the line below adds nothing to it.
  EXPECT_EQ(indian.transactions[0].description, "7456822909 DISCOUNT ON FUEL 0.00");
  // The word YOU on the next line joins after the zero.
  EXPECT_EQ(indian.transactions[2].description, "0016725004 PAYMENT RECEIVED, THANK 0.00 YOU");

  const StatementResult spaced = read_statement_carefully(french_spaced_thousands(""), "e.pdf");
  ASSERT_EQ(spaced.transactions.size(), 2u);
  // 17/02 takes its year from the opening balance's date 01/02/20.
  EXPECT_EQ(spaced.transactions[1].date, "2020-02-17");
  EXPECT_EQ(spaced.metadata.period_start, "2020-02-01");

  const StatementResult rounded = read_statement_carefully(card_rounded_total(""), "r.pdf");
  // The printed 1,711.00 is kept only in this warning; the ending balance is the exact 1,710.55.
  EXPECT_EQ(rounded.warnings.back(),
            "The summary prints its total rounded to whole units (1711.00); the ending balance "
            "1710.55 is the sum of its terms.");

  const StatementResult accounts = read_statement_carefully(two_accounts(""), "a.pdf");
  // The reading-order layout also reports its second account.
  EXPECT_EQ(accounts.warnings.back(), kTwoAccounts);
}

// The standard reading knows this layout from one bank; the careful reading reads it from its
// headers alone, as it must for the other banks that print it.
// Two accounts in one file, each with its number, its opening row, its rows and its closing row.
std::vector<PageSpan> numbered_accounts(const std::string& altered_second) {
  // Default builder; both tables share one header and differ in account number and values, so
  // choosing account 2 must give the second table.
  SpanBuilder page;
  // The account number prints in two groups; the second group's last digits become account_last4.
  page.row({{40, "Account number 1111 2222"}})
      .row({{40, "Date"}, {100, "Description"}, {400, "Amount"}, {480, "Balance"}})
      .row({{40, "01/02"}, {100, "Opening balance"}, {480, "500.00"}})
      .row({{40, "01/05"}, {100, "COFFEE"}, {400, "-3.00"}, {480, "497.00"}})
      .row({{40, "01/31"}, {100, "Closing balance"}, {480, "497.00"}})
      .skip(20)
      .row({{40, "Account number 3333 4444"}})
      .row({{40, "Date"}, {100, "Description"}, {400, "Amount"}, {480, "Balance"}})
      .row({{40, "01/02"}, {100, "Opening balance"}, {480, "1,000.00"}})
      .row({{40, "01/09"},
            {100, "TRANSFER"},
            {400, altered_second.empty() ? "-100.00" : altered_second},
            {480, "900.00"}})
      .row({{40, "01/31"}, {100, "Closing balance"}, {480, "900.00"}});
  // First account 500.00 − 3.00 = 497.00; second 1,000.00 − 100.00 = 900.00.
  return page.spans();
}

TEST(CarefulReading, AnotherAccountOfTheFileIsReadByItsNumber) {
  const std::vector<PageSpan> spans = numbered_accounts("");
  const StatementResult first = read_statement_carefully(spans, "a.pdf");
  // By default only the first account's COFFEE row is read.
  EXPECT_EQ(amounts_of(first), (std::vector<int64_t>{-300}));
  EXPECT_TRUE(first.reconciliation.reconciled);
  EXPECT_EQ(first.warnings.back(), kTwoAccounts);

  // Only the account member is set; the other choices keep their defaults.
  ReadingChoices second_account;
  second_account.account = 2;
  // No other source of spans, and the choice of account 2.
  const StatementReading second = run_reading_chain(spans, "a.pdf", {}, second_account);
  const StatementResult& s = second.statement;
  EXPECT_TRUE(second.careful);
  EXPECT_EQ(amounts_of(s), (std::vector<int64_t>{-10000}));
  // Ids start again at tx-0001 for the chosen account rather than after the first account's row.
  EXPECT_EQ(s.transactions[0].id, "tx-0001");
  EXPECT_EQ(s.metadata.beginning_balance_cents, 100000);
  EXPECT_EQ(s.metadata.ending_balance_cents, 90000);
  EXPECT_EQ(s.metadata.account_last4, "4444");
  EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
  // The account note comes second to last; the last warning lists the choices applied.
  EXPECT_EQ(s.warnings.end()[-2], "This PDF holds 2 accounts; account 2 was read.");
  EXPECT_EQ(s.warnings.back(), "Read as chosen: account 2.");

  // The choice is passed to the careful reading directly, without the chain.
  const StatementResult altered =
      read_statement_carefully(numbered_accounts("-100.01"), "a.pdf", second_account);
  // −100.01 leaves the second account one cent below its closing 900.00.
  EXPECT_FALSE(altered.reconciliation.reconciled);

  // The accounts of a text in reading order, and of balances printed with their dates.
  EXPECT_EQ(amounts_of(read_statement_carefully(two_accounts(""), "a.pdf", second_account)),
            (std::vector<int64_t>{-10000}));
  const StatementResult french =
      read_statement_carefully(french_account(""), "f.pdf", second_account);
  EXPECT_EQ(french.warnings.back(), "This PDF holds 2 accounts; account 2 was read.");

  ReadingChoices third_account;
  third_account.account = 3;
  // A number past the last account yields no records and no reconciliation, only the warning
  // naming how many accounts there are.
  const StatementResult none = read_statement_carefully(spans, "a.pdf", third_account);
  EXPECT_TRUE(none.transactions.empty());
  EXPECT_FALSE(none.reconciliation.reconciled);
  EXPECT_EQ(none.warnings.back(), "There is no account 3 to read: this PDF holds 2 accounts.");
}

// An issuer's name inside a payee line or a legal line does not choose its profile; the name on a
// line of its own, with card summary labels, does.
TEST(CarefulReading, AmericanExpressIssuedTheStatementOnlyWhenItsCardSaysSo) {
  // 100.00 − 34.56 = 65.44, and the row's name matters only for the profile.
  const StatementResult checking = read_statement_carefully(
      reading_view({"Opening balance 100.00", "Closing balance 65.44", "Date Description Amount",
                    "01/13 Withdrawal from AMEX EPAYMENT ACH PMT -34.56",
                    "American Express is a registered trademark of American Express Company, "
                    "used by the bank under license."}),
      "c.pdf");
  EXPECT_TRUE(checking.reconciliation.reconciled);
  // The profile stays the adaptive one because the issuer's name only appears inside other text.
  EXPECT_EQ(checking.metadata.bank_profile, BankProfile::kUniversalAdaptive);

  // The card summary labels make this a credit card statement as well.
  const StatementResult card =
      read_statement_carefully(reading_view({"American Express", "Previous Balance $10.00",
                                             "New Balance $20.00", "Minimum Payment Due $5.00",
                                             "Date Description Amount", "01/02 BOOKSHOP 10.00"}),
                               "a.pdf");
  EXPECT_TRUE(card.reconciliation.reconciled);
  // Here the issuer's name stands alone on its line.
  EXPECT_EQ(card.metadata.bank_profile, BankProfile::kAmex);
  EXPECT_EQ(card.metadata.statement_type, StatementType::kCreditCard);
  EXPECT_EQ(card.metadata.account_label, "Credit Card");
  // The first statement is a bank account, as its Opening and Closing labels give no card summary.
  EXPECT_EQ(checking.metadata.statement_type, StatementType::kBankAccount);
}

TEST(CarefulReading, ARowDatedWithADayItsMonthLacksKeepsItsMoney) {
  // 100.00 − 5.00 − 5.00 − 5.00 = 85.00 with three rows, one of them dated a day its month lacks.
  const auto statement = [](const std::string& fee) {
    return reading_view({"Statement period Feb 1 - Mar 31, 2021", "Opening balance 100.00",
                         "Closing balance 85.00", "Date Description Amount", "02-10 COFFEE -5.00",
                         "02-29 FEE " + fee, "04/31 CARD -5.00"});
  };
  // The row dated 02-29 in 2021 must still count, or the sum would stop at 90.00.
  const StatementResult s = read_statement_carefully(statement("-5.00"), "d.pdf");
  EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
  ASSERT_EQ(s.transactions.size(), 3u);
  // 02-29 in 2021 is kept as the last day of February.
  EXPECT_EQ(s.transactions[1].date, "2021-02-28");
  EXPECT_EQ(s.transactions[1].raw_date, "02-29");
  // This warning is second to last; the last is another warning of the reading.
  EXPECT_EQ(s.warnings.end()[-2],
            "The row dated 02-29 on page 1 names a day its month does not have; it is kept, "
            "dated 2021-02-28. Check its date.");
  // 04/31 becomes 2021-04-30 although it lies after the period end 2021-03-31; the row still
  // counts.
  EXPECT_EQ(s.transactions[2].date, "2021-04-30");
  // −5.01 leaves the rows one cent below 85.00.
  EXPECT_FALSE(read_statement_carefully(statement("-5.01"), "d.pdf").reconciliation.reconciled);
}

TEST(CarefulReading, ReadsAmountsWithTheirMarksSignsAndCurrencies) {
  struct Case {
    std::string printed;
    int64_t cents;
  };
  // Unmarked amounts are credits here, as the statement's rows carry their own signs.
  for (const Case& c : std::vector<Case>{
           {"998.00 Dr.", -99800},
           {"998.00 Dr", -99800},
           {"998.00Dr.", -99800},
           {"260,000.00Cr", 26000000},
           {"260,000.00 CR", 26000000},
           {"\xE2\x82\xB9 1,250.50", 125050},
           {"\xE2\x82\xB9"
            "1,250.50",
            125050},
           {"Rs. 1,250.50", 125050},
           {"Rs.1,250.50", 125050},
           {"S$ 12.00", 1200},
           {"S$12.00", 1200},
           {"\xC2\xA3"
            "12.00",
            1200},
           {"USD 12.00", 1200},
           {"` 1,250.50", 125050},
           {"`1,250.50", 125050},
           {"r 1,250.50", 125050},
       }) {
    // Each case prints the amount of the first of two rows, with markers and currencies in many
    // forms.
    SCOPED_TRACE(c.printed);
    // No balances are printed; the second row's −1.00 shows the rows carry their own signs.
    const StatementResult s = read_statement_carefully(
        reading_view({"Statement period 01/02/2021 - 28/02/2021", "Date Description Amount",
                      "03/02/2021 ITEM " + c.printed, "04/02/2021 OTHER ITEM -1.00"}),
        "a.pdf");
    ASSERT_EQ(s.transactions.size(), 2u);
    // Dr makes the amount negative and Cr positive, whatever is glued to the number.
    EXPECT_EQ(s.transactions[0].amount_cents, c.cents);
    // The marker and currency are taken off the amount, leaving only ITEM as the description.
    EXPECT_EQ(s.transactions[0].description, "ITEM");
  }
}

// Every amount printed with its currency after it, rows and balances alike; a foreign amount in
// a description keeps its own.
TEST(CarefulReading, ReadsAmountsFollowedByTheirCurrency) {
  const auto statement = [](const std::string& altered) {
    // 6.40 − 1.00 − 0.01 + 2.00 = 7.39, every balance and row amount followed by RUB.
    return reading_view({"Opening balance 6.40 RUB", "Closing balance 7.39 RUB",
                         "Date Description Amount", "17.06.2015 TRANSFER -1.00 RUB",
                         "18.06.2015 CARD PAYMENT 1.00 USD -0.01 RUB",
                         "19.06.2015 REFUND " + altered + " RUB"});
  };
  const StatementResult s = read_statement_carefully(statement("2.00"), "r.pdf");
  EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
  // The card payment's amount is the RUB −0.01, not the USD 1.00 printed before it.
  EXPECT_EQ(amounts_of(s), (std::vector<int64_t>{-100, -1, 200}));
  ASSERT_EQ(s.transactions.size(), 3u);
  // The USD figure stays in the description with its code.
  EXPECT_EQ(s.transactions[1].description, "CARD PAYMENT 1.00 USD");
  // A refund of 2.01 leaves the rows one cent above 7.39.
  EXPECT_FALSE(read_statement_carefully(statement("2.01"), "r.pdf").reconciliation.reconciled);
}

// A beginning balance printed so that it is no amount: the summary's other lines give it, and
// the rows must still add up to the summary's terms.
TEST(CarefulReading, AnUnreadableOpeningBalanceIsTheClosingLessTheSummarysTerms) {
  const auto statement = [](const std::string& reward) {
    // The opening $1,23.45 has a group of two digits after its comma, so it is no amount, as the
    // warning says.
    return reading_view(
        {"Statement period Dec 30, 2020 - Jan 27, 2021",
         "Beginning balance on December 30, 2020 $1,23.45", "Deposits and other additions 85.56",
         "ATM and debit card subtractions -10.00", "Ending balance on January 27, 2021 $199.01",
         "Date Description Amount", "01/04/21 CASH REWARD " + reward,
         "01/20/21 ATM WITHDRAWAL -10.00", "01/27/21 Interest Earned 0.05"});
  };
  // Derived: 199.01 − 85.56 + 10.00 = 123.45. Rows 85.51 − 10.00 + 0.05 = 75.56 equal the
  // summary's 85.56 − 10.00, so they reconcile with the derived opening.
  const StatementResult s = read_statement_carefully(statement("85.51"), "b.pdf");
  EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
  EXPECT_EQ(s.metadata.beginning_balance_cents, 12345);
  EXPECT_EQ(s.warnings.back(),
            "The opening balance is printed as \"$1,23.45\", which is no amount; it was taken as "
            "123.45, the closing balance less the summary's terms.");
  // A reward of 85.52 leaves the rows one cent off.
  EXPECT_FALSE(read_statement_carefully(statement("85.52"), "b.pdf").reconciliation.reconciled);
}

// Day-first dates without a day above 12 read month first, as a US statement's would; the
// user's choices say otherwise, and the statement names them.
TEST(ReadingChain, TheUsersChoicesOverrideWhatIsDetected) {
  const auto statement = [](const std::string& amount) {
    // Every day is at most 12, so nothing in the dates forces a day-first reading; amounts use
    // decimal commas.
    return reading_view({"Opening balance 1.000,00", "Closing balance 1.100,00",
                         "Date Description Amount", "03/04/2021 TRANSFER " + amount,
                         "05/04/2021 FEE -0,50", "06/04/2021 CASH -0,50"});
  };
  const StatementResult detected = run_reading_chain(statement("101,00"), "x.pdf").statement;
  ASSERT_FALSE(detected.transactions.empty());
  // Detected, 03/04/2021 reads month first as 4 March.
  EXPECT_EQ(detected.transactions[0].date, "2021-03-04");

  ReadingChoices choices;
  choices.locale = ReadingLocale::kDayFirstComma;
  // With the day-first comma locale, 1.000,00 + 101,00 − 0,50 − 0,50 = 1.100,00.
  const StatementReading chosen = run_reading_chain(statement("101,00"), "x.pdf", {}, choices);
  EXPECT_TRUE(chosen.careful);
  EXPECT_TRUE(chosen.statement.reconciliation.reconciled);
  ASSERT_EQ(chosen.statement.transactions.size(), 3u);
  // Chosen, the same date reads day first as 3 April.
  EXPECT_EQ(chosen.statement.transactions[0].date, "2021-04-03");
  EXPECT_EQ(chosen.statement.transactions[0].raw_date, "03/04/2021");
  EXPECT_EQ(chosen.statement.warnings.back(), "Read as chosen: locale day-first-comma.");
  // 101,01 leaves the rows one cent above the closing balance.
  EXPECT_FALSE(run_reading_chain(statement("101,01"), "x.pdf", {}, choices)
                   .statement.reconciliation.reconciled);

  // A bank account read as a card: its balances become amounts owed.
  choices.statement_type = StatementType::kCreditCard;
  // A profile is chosen too, and named in the last warning with the other choices.
  choices.profile = BankProfile::kWise;
  const StatementResult card =
      run_reading_chain(statement("101,00"), "x.pdf", {}, choices).statement;
  EXPECT_EQ(card.metadata.statement_type, StatementType::kCreditCard);
  // As a card, the printed 1.000,00 opening becomes −100000 cents, an amount owed.
  EXPECT_EQ(card.metadata.beginning_balance_cents, -100000);
  EXPECT_EQ(card.metadata.bank_profile, BankProfile::kWise);
  // Choices are listed in the order locale, statement type, profile.
  EXPECT_EQ(card.warnings.back(),
            "Read as chosen: locale day-first-comma; statement type card; profile wise.");
}

TEST(CarefulReading, ReadsDatesPrintedWithSpacesAroundTheirSlashes) {
  const auto statement = [](const std::string& amount) {
    // Dates print with spaces around their slashes and still read as day, month, year; 100.00 −
    // 5.00 − 5.00 = 90.00.
    return reading_view({"Opening balance 100.00", "Closing balance 90.00",
                         "Date Description Amount", "23 / 06 / 2025 COFFEE " + amount,
                         "24 / 06 / 2025 BOOKS -5.00"});
  };
  const StatementResult s = read_statement_carefully(statement("-5.00"), "s.pdf");
  EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
  ASSERT_EQ(s.transactions.size(), 2u);
  EXPECT_EQ(s.transactions[0].date, "2025-06-23");
  // The date's spaced pieces must not leak into the description.
  EXPECT_EQ(s.transactions[0].description, "COFFEE");
  // −5.01 leaves the rows one cent below 90.00.
  EXPECT_FALSE(read_statement_carefully(statement("-5.01"), "s.pdf").reconciliation.reconciled);
}

TEST(CarefulReading, ReadsPeriodsWithNamedMonths) {
  struct Case {
    const char* printed;
    const char* start;
    const char* end;
  };
  // Only the end carries a year in most cases; a December start before a January end takes the
  // year before it.
  for (const Case& c : std::vector<Case>{
           {"Jan 1 - Jan 31, 2021", "2021-01-01", "2021-01-31"},
           {"December 5 - January 4, 2021", "2020-12-05", "2021-01-04"},
           {"February 1 \xE2\x80\x93 April 30, 2022", "2022-02-01", "2022-04-30"},
           {"4 May - 5 Jun 2013", "2013-05-04", "2013-06-05"},
           {"from 16 Apr 2018 to 16 Oct 2018", "2018-04-16", "2018-10-16"},
       }) {
    SCOPED_TRACE(c.printed);
    // Only the period line and a header are printed; the row is there for a table to exist.
    const StatementResult s =
        read_statement_carefully(reading_view({std::string("Statement period ") + c.printed,
                                               "Date Description Amount", "Jan 6 COFFEE -3.00"}),
                                 "p.pdf");
    EXPECT_EQ(s.metadata.period_start, c.start);
    EXPECT_EQ(s.metadata.period_end, c.end);
  }
}

TEST(CarefulReading, ReadsColumnNamesStandingOverTwoLines) {
  // The header's two lines must merge so Additions, Subtractions and Ending daily balance each
  // name one column.
  const StatementResult s = read_statement_carefully(checking_two_line_header(""), "w.pdf");
  EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
  // 1,000.00 + 500.00 − 100.00 − 4.50 − 95.50 = 1,300.00; the check number 1234 is no amount.
  EXPECT_EQ(amounts_of(s), (std::vector<int64_t>{50000, -10000, -450, -9550}));
  ASSERT_EQ(s.transactions.size(), 4u);
  EXPECT_EQ(s.transactions[2].description,
            "PURCHASE AUTHORIZED ON 07/06 COFFEE SHOP S123 CARD 9999");
  // 95.05 leaves the rows 0.45 above 1,300.00.
  EXPECT_FALSE(read_statement_carefully(checking_two_line_header("95.05"), "w.pdf")
                   .reconciliation.reconciled);
}

std::vector<PageSpan> description_above(const std::string& amount) {
  // Default builder; the description AMAZON MARKETPLACE stands alone between the rows dated 01/02
  // and 01/05.
  SpanBuilder page;
  page.row({{40, "Beginning balance 100.00"}})
      .row({{40, "Ending balance 72.00"}})
      .skip(20)
      .row({{40, "Date"}, {100, "Description"}, {330, "Amount"}, {450, "Balance"}})
      .row({{40, "01/02"}, {100, "COFFEE"}, {330, "-3.00"}, {450, "97.00"}})
      .row({{100, "AMAZON MARKETPLACE"}})
      .row({{40, "01/05"}, {330, amount}, {450, "72.00"}});
  // 100.00 − 3.00 − 25.00 = 72.00.
  return page.spans();
}

TEST(CarefulReading, ADescriptionPrintedAboveItsDateBelongsToThatRow) {
  const StatementResult s = read_statement_carefully(description_above("-25.00"), "a.pdf");
  ASSERT_EQ(s.transactions.size(), 2u);
  // The lone description does not join the COFFEE row above it.
  EXPECT_EQ(s.transactions[0].description, "COFFEE");
  // It belongs to the 01/05 row below, whose own line has no description.
  EXPECT_EQ(s.transactions[1].description, "AMAZON MARKETPLACE");
  EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
  // −25.50 leaves the rows 0.50 below 72.00.
  EXPECT_FALSE(
      read_statement_carefully(description_above("-25.50"), "a.pdf").reconciliation.reconciled);
}

std::vector<PageSpan> side_panel(const std::string& amount) {
  // Default builder; the cells at x 480 form a side panel beside the table's Balance column at
  // 400.
  SpanBuilder page;
  page.row({{40, "Beginning balance 100.00"}})
      .row({{40, "Ending balance 55.00"}})
      .skip(20)
      .row({{40, "Date"}, {100, "Description"}, {330, "Amount"}, {400, "Balance"}})
      .row({{40, "01/02"}, {100, "COFFEE"}, {330, "-20.00"}, {400, "80.00"}, {480, "Pay by phone"}})
      .row({{100, "CARD 1234"}, {480, "Minimum due $35.00"}})
      .row({{480, "Earn 2% back"}})
      .row({{40, "01/05"}, {100, "BOOKS"}, {330, amount}, {480, "today"}});
  // 100.00 − 20.00 − 25.00 = 55.00; the panel text includes a dollar figure that must not become
  // money of a row.
  return page.spans();
}

TEST(CarefulReading, ASidePanelBesideTheTableJoinsNoRow) {
  const StatementResult s = read_statement_carefully(side_panel("-25.00"), "p.pdf");
  ASSERT_EQ(s.transactions.size(), 2u);
  // CARD 1234 joins the COFFEE row; the panel's words at x 480 join neither row.
  EXPECT_EQ(s.transactions[0].description, "COFFEE CARD 1234");
  EXPECT_EQ(s.transactions[1].description, "BOOKS");
  EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
  // −25.50 leaves the rows 0.50 below 55.00.
  EXPECT_FALSE(read_statement_carefully(side_panel("-25.50"), "p.pdf").reconciliation.reconciled);
}

TEST(CarefulReading, AChecksListThatRepeatsTheRowsIsNotReadTwice) {
  SpanBuilder page;
  // The first table holds two checks; after the skip a checks list repeats them with the check
  // number first.
  page.row({{40, "Beginning balance 1,000.00"}})
      .row({{40, "Ending balance 650.00"}})
      .skip(20)
      .row({{40, "Date"}, {100, "Description"}, {330, "Amount"}, {430, "Balance"}})
      .row({{40, "05/03"}, {100, "CHECK 1234"}, {330, "-100.00"}, {430, "900.00"}})
      .row({{40, "05/04"}, {100, "CHECK 1235"}, {330, "-250.00"}, {430, "650.00"}})
      .skip(20)
      .row({{40, "Checks paid"}})
      .row({{40, "Check"}, {100, "Date"}, {330, "Amount"}})
      .row({{40, "1234"}, {100, "05/03"}, {330, "-100.00"}})
      .row({{40, "1235"}, {100, "05/04"}, {330, "-250.00"}})
      .row({{40, "1236"}, {100, "05/09"}, {330, "-40.00"}});
  // The list's first two entries match table rows by date and amount and are not read again.
  const StatementResult s = read_statement_carefully(page.spans(), "k.pdf");
  // The third check is printed only in the list: it stays, and the statement is out by it.
  EXPECT_EQ(amounts_of(s), (std::vector<int64_t>{-10000, -25000, -4000}));
  // The kept list entry still gets the next id in sequence.
  EXPECT_EQ(s.transactions[2].id, "tx-0003");
  // 1,000.00 − 100.00 − 250.00 − 40.00 = 610.00, which is 40.00 short of the printed 650.00.
  EXPECT_EQ(s.reconciliation.discrepancy_cents, -4000);
}

TEST(CarefulReading, ASummaryPrintedAsAFormulaGivesBothBalances) {
  // The same three lines follow both summary forms.
  const std::vector<std::string> rows = {"Date Description Amount",
                                         "05/02 PAYMENT THANK YOU -200.00", "05/07 BOOKS 300.00"};
  // Labels over a line of values and operators: 1,000.00 − 200.00 + 300.00 = 1,100.00.
  std::vector<std::string> below = {"Previous Balance - Payments + Purchases = New Balance",
                                    "$1,000.00 - $200.00 + $300.00 = $1,100.00"};
  below.insert(below.end(), rows.begin(), rows.end());
  // Labels and values interleaved on one line with the operators between them.
  std::vector<std::string> beside = {
      "Previous Balance $1,000.00 - Payments $200.00 + Purchases $300.00 = Total Due $1,100.00"};
  beside.insert(beside.end(), rows.begin(), rows.end());
  // lines is a copy, so changing its last line below leaves below and beside unchanged.
  for (auto lines : {below, beside}) {
    SCOPED_TRACE(lines.front());
    const StatementResult s = read_statement_carefully(reading_view(lines), "f.pdf");
    EXPECT_EQ(s.metadata.beginning_balance_cents, 100000);
    EXPECT_EQ(s.metadata.ending_balance_cents, 110000);
    EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
    // Raising BOOKS by 0.10 must leave the statement out of balance in both forms.
    lines.back() = "05/07 BOOKS 300.10";
    EXPECT_FALSE(read_statement_carefully(reading_view(lines), "f.pdf").reconciliation.reconciled);
  }
}

TEST(CarefulReading, ARowRepeatedAtTheSamePlaceOnEveryPageIsARowNotFurniture) {
  // The reading view's builder arguments, so every row is one run of text.
  SpanBuilder pages(9, 11.25, 30);
  pages.row({{34, "Previous Balance $0.00"}}).row({{34, "New Balance $15.00"}});
  // Pages 1 to 3 each print the same header and row at the same place after the same skip.
  for (uint32_t page = 1; page <= 3; ++page) {
    pages.page(page).skip(40);
    pages.row({{34, "Date Description Amount"}}).row({{34, "01/05 MONTHLY FEE 5.00"}});
  }
  const StatementResult s = read_statement_carefully(pages.spans(), "r.pdf");
  // 0.00 + 3 × 5.00 = 15.00 only if the repeated row counts on every page.
  EXPECT_EQ(amounts_of(s), (std::vector<int64_t>{500, 500, 500}));
  EXPECT_TRUE(s.reconciliation.reconciled);
}

// --- Where figures were printed, and the reading's evidence --------------------------------------

// The span a figure was read from, found by its text.
const PageSpan& span_of(const std::vector<PageSpan>& spans, std::string_view text) {
  // Finds the first span whose text equals the given one.
  const auto span =
      std::find_if(spans.begin(), spans.end(), [&](const PageSpan& s) { return s.text == text; });
  // A missing text is reported by name in the failure message.
  EXPECT_NE(span, spans.end()) << text;
  return *span;
}

// Half a unit of tolerance on each box edge compared below.
constexpr double kSlack = 0.5;

// The box stands over the span's line of glyphs (from its baseline up by its height), and is
// not taller than two of them.
bool on_glyph_line(const SourceBox& box, const PageSpan& span) {
  // y grows down the page: the glyph line runs from y − height to the baseline y. For y 100 and
  // height 9 the box needs y0 ≤ 91.5, y1 ≥ 99.5 and a height of at most 18.
  return box.y0 <= span.y - span.height + kSlack && box.y1 >= span.y - kSlack &&
         box.y1 - box.y0 <= 2 * span.height;
}

// The box holds the span's glyphs and little more.
bool holds_just(const SourceBox& box, const PageSpan& span) {
  // Both side edges must match the span's within kSlack: x0 within x ± 0.5 and x1 within x + width
  // ± 0.5.
  return box.x0 <= span.x + kSlack && box.x0 >= span.x - kSlack &&
         box.x1 >= span.x + span.width - kSlack && box.x1 <= span.x + span.width + kSlack &&
         on_glyph_line(box, span);
}

bool holds(const SourceBox& outer, const SourceBox& inner) {
  // The outer box may exceed the inner one by any amount but fall short of it by at most kSlack on
  // each side.
  return outer.x0 <= inner.x0 + kSlack && outer.y0 <= inner.y0 + kSlack &&
         outer.x1 >= inner.x1 - kSlack && outer.y1 >= inner.y1 - kSlack;
}

TEST(CarefulReadingSources, EachRowKeepsThePlaceOfItsLinesAndOfItsAmount) {
  struct Case {
    const char* name;
    std::function<std::vector<PageSpan>(const std::string&)> spans;
    std::size_t row;
    uint32_t page;
    std::string amount;                   // the text the row's amount was read from
    std::vector<std::string> line_texts;  // spans the row's line box must hold
  };
  // Each case names the row by index, its page and the spans its line box must cover.
  const std::vector<Case> cases = {
      {"one line", checking_in_columns, 0, 1, "2,500.00", {"07/15", "PAYROLL DEPOSIT"}},
      {"a description on the next line",
       checking_in_columns,
       3,
       1,
       "300.00",
       {"07/20", "ONLINE TRANSFER TO", "SAVINGS REF 12345", "3,000.00"}},
      {"the amount on the third line, on page 2",
       british_account,
       2,
       2,
       "6.65",
       {"10 May", "Debit card payment to Online Storage", "Non-Sterling Transaction Fee of 0.18"}},
      {"the non-zero of two columns", both_columns_printed, 1, 1, "900.00", {"03/05/2026", "RENT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PageSpan> spans = c.spans("");
    const StatementResult s = read_statement_carefully(spans, "s.pdf");
    // Guards the index before the row is taken.
    ASSERT_GT(s.transactions.size(), c.row);
    const Transaction& tx = s.transactions[c.row];
    ASSERT_TRUE(tx.source);
    // For the British family the row with its amount on the third line is on page 2.
    EXPECT_EQ(tx.source->page, c.page);
    // The amount box must fit the amount's own span, not the whole row.
    EXPECT_TRUE(holds_just(tx.source->amount, span_of(spans, c.amount)));
    // The row's line box must enclose its amount box.
    EXPECT_TRUE(holds(tx.source->line, tx.source->amount));
    for (const std::string& text : c.line_texts) {
      const PageSpan& span = span_of(spans, text);
      // The span's own box, from its top y − height to its baseline y, must lie inside the row's
      // line box.
      EXPECT_TRUE(holds(tx.source->line,
                        SourceBox{span.x, span.y - span.height, span.x + span.width, span.y}))
          << text;
    }
  }
}

TEST(CarefulReadingSources, APrintedBalanceKeepsThePlaceOfItsValue) {
  struct Case {
    const char* name;
    std::function<std::vector<PageSpan>(const std::string&)> spans;
    std::string opening;  // the spans the balances were read from
    std::string closing;
  };
  // Balances printed beside a label, under it, in a formula, in stacked or listed summaries, and
  // as table rows.
  const std::vector<Case> cases = {
      {"beside its label", both_columns_printed, "500.00", "800.00"},
      {"under its label", card_with_summary_row, "$320.00", "$87.40"},
      {"in a formula", indian_card, "3,410.51", "` 5,882.52"},
      {"in a stacked summary", card_rounded_total, "1,000.00", ""},
      {"in a list of values", card_summary_as_lists, "$11.48", ""},
      {"a row of the table", checking_in_columns, "1,000.00", "3,000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PageSpan> spans = c.spans("");
    const StatementResult s = read_statement_carefully(spans, "s.pdf");
    ASSERT_TRUE(s.metadata.beginning_balance_source);
    ASSERT_TRUE(s.metadata.beginning_balance_source->printed);
    const PrintedSource& opening = *s.metadata.beginning_balance_source->printed;
    // Every case here prints its opening balance on page 1.
    EXPECT_EQ(opening.page, 1u);
    // A printed balance has no derivation text.
    EXPECT_TRUE(s.metadata.beginning_balance_source->derived.empty());
    const auto first = std::find_if(spans.begin(), spans.end(),
                                    [&](const PageSpan& span) { return span.text == c.opening; });
    ASSERT_NE(first, spans.end());
    EXPECT_TRUE(holds_just(opening.amount, *first));
    EXPECT_TRUE(holds(opening.line, opening.amount));
    // An empty closing text ends the case after the opening checks.
    if (c.closing.empty()) continue;
    ASSERT_TRUE(s.metadata.ending_balance_source);
    ASSERT_TRUE(s.metadata.ending_balance_source->printed);
    // Searched from the end: checking in columns prints 3,000.00 twice, and the closing balance is
    // the later one.
    const auto last = std::find_if(spans.rbegin(), spans.rend(),
                                   [&](const PageSpan& span) { return span.text == c.closing; });
    ASSERT_NE(last, spans.rend());
    // The closing value's box must fit that last span.
    EXPECT_TRUE(holds_just(s.metadata.ending_balance_source->printed->amount, *last));
  }
}

TEST(CarefulReadingSources, ADerivedBalanceSaysHowAndNamesThePrintedFiguresItCameFrom) {
  struct Case {
    const char* name;
    std::vector<PageSpan> spans;
    bool opening;  // which balance is derived
    std::string how;
    std::vector<std::string> from;  // the texts of the figures, in order
  };
  // The same unreadable opening as the earlier test, with a reward of 85.51 so the rows reconcile.
  const std::vector<PageSpan> unreadable = reading_view(
      {"Statement period Dec 30, 2020 - Jan 27, 2021",
       "Beginning balance on December 30, 2020 $1,23.45", "Deposits and other additions 85.56",
       "ATM and debit card subtractions -10.00", "Ending balance on January 27, 2021 $199.01",
       "Date Description Amount", "01/04/21 CASH REWARD 85.51", "01/20/21 ATM WITHDRAWAL -10.00",
       "01/27/21 Interest Earned 0.05"});
  // For each derived balance, its method text and the printed figures it used in order.
  const std::vector<Case> cases = {
      {"a rounded total",
       card_rounded_total(""),
       false,
       "sum of the summary's exact terms",
       {"1,000.00", "500.00", "1,200.40", "10.15"}},
      {"an unreadable opening balance",
       unreadable,
       true,
       "closing balance less the summary's terms",
       {"Ending balance on January 27, 2021 $199.01", "Deposits and other additions 85.56",
        "ATM and debit card subtractions -10.00"}},
      {"no closing balance but the rows' running one",
       indian_account(""),
       false,
       "last running balance of the rows",
       {"15,134.21"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatementResult s = read_statement_carefully(c.spans, "s.pdf");
    const std::optional<BalanceSource>& source =
        c.opening ? s.metadata.beginning_balance_source : s.metadata.ending_balance_source;
    ASSERT_TRUE(source);
    // A derived balance has no printed source.
    EXPECT_FALSE(source->printed);
    // The method is compared as exact text.
    EXPECT_EQ(source->derived, c.how);
    ASSERT_EQ(source->from.size(), c.from.size());
    for (std::size_t i = 0; i < c.from.size(); ++i) {
      const PageSpan& span = span_of(c.spans, c.from[i]);
      const SourceBox& amount = source->from[i].amount;
      // The figure's amount ends its span, which may print its label before it.
      EXPECT_TRUE(on_glyph_line(amount, span)) << c.from[i];
      // The amount box starts inside the span and ends at its right edge: for "Deposits and other
      // additions 85.56" it covers only 85.56.
      EXPECT_GE(amount.x0, span.x - kSlack) << c.from[i];
      // The box must have width, not collapse to a point.
      EXPECT_LT(amount.x0, amount.x1) << c.from[i];
      EXPECT_NEAR(amount.x1, span.x + span.width, kSlack) << c.from[i];
    }
  }
}

// Values printed under or after labels of figures that are no balance: a summary that prints
// only them gives no balance at all.
TEST(CarefulReading, AFigureThatIsNoBalanceIsNeverTakenForOne) {
  SpanBuilder row_of_labels;
  // Default builder; the only value stands at x 300 under Minimum Payment Due, not under either
  // balance label.
  row_of_labels.row({{40, "Previous Balance"}, {160, "New Balance"}, {300, "Minimum Payment Due"}})
      .row({{300, "$25.00"}});
  SpanBuilder beside_labels;
  // Statement Balance has no value of its own; the limit beside Credit Limit must not be taken for
  // it.
  beside_labels.row({{40, "Statement Balance"}}).row({{40, "Credit Limit"}, {200, "$5,000.00"}});
  // Each case prints labels of balances near a figure that is no balance, so neither balance may
  // be found.
  const std::vector<std::pair<const char*, std::vector<PageSpan>>> cases = {
      {"only a minimum payment", reading_view({"Minimum Payment Due $25.00"})},
      {"labels over a minimum payment",
       reading_view({"Previous Balance", "New Balance", "Minimum Payment Due $25.00"})},
      {"labels over a list of one value",
       reading_view({"Previous Balance", "New Balance", "Minimum Payment Due", "$25.00"})},
      {"after a balance's label", reading_view({"New Balance Minimum Payment Due $25.00"})},
      {"under the label of another figure", row_of_labels.spans()},
      {"a limit under a balance's label", beside_labels.spans()},
      {"an available credit", reading_view({"Previous Balance", "Available Credit $4,000.00"})},
      {"an interest rate", reading_view({"New Balance", "Interest Rate 19.99"})},
      {"a past due amount", reading_view({"Closing Balance", "Past Due Amount $40.00"})},
      {"reward points", reading_view({"Opening Balance", "Reward Points 1,250.00"})},
      {"in French", reading_view({"Nouveau solde", "Paiement minimum 25,00"})},
      {"in Russian",
       reading_view({"\xD0\x98\xD1\x81\xD1\x85\xD0\xBE\xD0\xB4\xD1\x8F\xD1\x89\xD0\xB8\xD0\xB9 "
                     "\xD0\xBE\xD1\x81\xD1\x82\xD0\xB0\xD1\x82\xD0\xBE\xD0\xBA",
                     "\xD0\x9A\xD1\x80\xD0\xB5\xD0\xB4\xD0\xB8\xD1\x82\xD0\xBD\xD1\x8B\xD0\xB9 "
                     "\xD0\xBB\xD0\xB8\xD0\xBC\xD0\xB8\xD1\x82 5000.00"})},  // кредитный лимит
  };
  for (const auto& [name, spans] : cases) {
    SCOPED_TRACE(name);
    const StatementResult s = read_statement_carefully(spans, "m.pdf");
    EXPECT_EQ(s.metadata.beginning_balance_cents, std::nullopt);
    EXPECT_EQ(s.metadata.ending_balance_cents, std::nullopt);
    // Without balances there is nothing to reconcile against.
    EXPECT_FALSE(s.reconciliation.reconciled);
  }
}

// A dated line with an amount in a table is a record whatever words its description holds;
// a balance's own row and a total of the rows above it are not.
TEST(CarefulReading, ADatedLineWithAnAmountIsARecordWhateverItsWords) {
  // Words that resemble page furniture, totals, fees or balance labels; each dated row must still
  // be a record.
  const std::vector<std::string> descriptions = {
      "PAGE MILL CAFE",        "MEMBER FDIC FEE",   "CUSTOMER SERVICE: REFUND",
      "NET CHANGE FUND",       "TOTAL CREDITS INC", "Page 2 of 3 ADS",
      "STATEMENT FEE",         "ACCOUNT TRANSFER",  "Beginning balance adjustment",
      "Continued on next page"};
  // Ten rows of −10.00 from 200.00 reach 100.00; the last row's amount is given by last.
  const auto statement = [&](bool date_first, const std::string& last) {
    SpanBuilder page;
    page.row({{40, "Opening balance"}, {200, "200.00"}})
        .row({{40, "Closing balance"}, {200, "100.00"}});
    if (date_first) {
      // The date may lead the row or follow a check-number column.
      page.row({{40, "Date"}, {100, "Description"}, {400, "Amount"}});
    } else {
      page.row({{40, "Check"}, {100, "Date"}, {200, "Description"}, {400, "Amount"}});
    }
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
      // Dates run from 01/10 to 01/19, one for each description.
      const std::string date = "01/" + std::to_string(10 + i);
      // Only the last row takes the altered amount.
      const std::string amount = i + 1 == descriptions.size() ? last : "-10.00";
      if (date_first) {
        page.row({{40, date}, {100, descriptions[i]}, {400, amount}});
      } else {
        // Check numbers 100 to 109 stand before the dates.
        page.row(
            {{40, std::to_string(100 + i)}, {100, date}, {200, descriptions[i]}, {400, amount}});
      }
    }
    // Dated and with an amount, this row names itself a total and prints the size of the rows'
    // sum, so it is not expected among the records.
    page.row({{40, "01/25"}, {100, "Total of the rows above"}, {400, "100.00"}});
    return page.spans();
  };
  for (bool date_first : {true, false}) {
    SCOPED_TRACE(date_first ? "date first" : "date in its column");
    const StatementResult s = read_statement_carefully(statement(date_first, "-10.00"), "k.pdf");
    // Exactly one record for each description, the total row excluded.
    ASSERT_EQ(s.transactions.size(), descriptions.size());
    for (std::size_t i = 0; i < descriptions.size(); ++i)
      EXPECT_TRUE(s.transactions[i].description.ends_with(descriptions[i]))
          << s.transactions[i].description;
    EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
    // −10.01 leaves the rows one cent below 100.00.
    EXPECT_FALSE(read_statement_carefully(statement(date_first, "-10.01"), "k.pdf")
                     .reconciliation.reconciled);
  }
}

// In a table, a balance's row says no more than its label; a row that starts with a label's
// words and says more is a record, and a row that names itself a total and prints the sum of
// the rows above it is that total.
TEST(CarefulReading, ABalancesRowSaysNoMoreThanItsLabel) {
  const auto statement = [](const std::string& coffee) {
    // The opening row adds words to its label only; the adjustment row says more and is a record;
    // Total fees −15.00 is the sum of the two rows above it.
    return reading_view(
        {"Date Description Amount Balance", "01/01 Opening Balance Brought Forward 100.00",
         "01/02 Beginning balance adjustment -10.00 90.00", "01/03 COFFEE " + coffee + " 85.00",
         "01/04 Total fees -15.00 85.00", "01/31 Closing Balance on 01/31 85.00"});
  };
  const StatementResult s = read_statement_carefully(statement("-5.00"), "b.pdf");
  // Read from the Opening Balance Brought Forward row.
  EXPECT_EQ(s.metadata.beginning_balance_cents, 10000);
  EXPECT_EQ(s.metadata.ending_balance_cents, 8500);
  // 100.00 − 10.00 − 5.00 = 85.00, with the total row left out.
  EXPECT_EQ(amounts_of(s), (std::vector<int64_t>{-1000, -500}));
  EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
  // −5.01 leaves the rows one cent below 85.00.
  EXPECT_FALSE(read_statement_carefully(statement("-5.01"), "b.pdf").reconciliation.reconciled);
}

TEST(CarefulReading, TwoBalancesOnOneLineEachTakeTheirOwnValue) {
  SpanBuilder cells;
  // The two labels and their values stand in separate cells on one line.
  cells
      .row({{40, "Opening balance"},
            {150, "$2,410.55"},
            {300, "Closing balance"},
            {420, "$4,755.46"}})
      .row({{40, "Date"}, {100, "Description"}, {400, "Amount"}})
      .row({{40, "01/05/21"}, {100, "DEPOSIT"}, {400, "2,344.91"}});
  // The same figures as one run of text and as cells.
  const std::vector<std::pair<const char*, std::vector<PageSpan>>> cases = {
      {"one run of text", reading_view({"Opening balance $2,410.55 Closing balance $4,755.46",
                                        "Date Description Amount", "01/05/21 DEPOSIT 2,344.91"})},
      {"in cells", cells.spans()},
  };
  for (const auto& [name, spans] : cases) {
    SCOPED_TRACE(name);
    const StatementResult s = read_statement_carefully(spans, "t.pdf");
    EXPECT_EQ(s.metadata.beginning_balance_cents, 241055);
    EXPECT_EQ(s.metadata.ending_balance_cents, 475546);
    // 2,410.55 + 2,344.91 = 4,755.46.
    EXPECT_TRUE(s.reconciliation.reconciled) << s.reconciliation.status_message;
    ASSERT_TRUE(s.metadata.beginning_balance_source && s.metadata.ending_balance_source);
    const SourceBox& opening = s.metadata.beginning_balance_source->printed->amount;
    const SourceBox& closing = s.metadata.ending_balance_source->printed->amount;
    // The opening value's box must end before the closing value's box starts.
    EXPECT_LT(opening.x1, closing.x0) << "each value has its own place";
  }
}

TEST(CarefulReading, APeriodWithoutRowsWhoseBalancesArePrintedApartAndEqualSaysSo) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool quiet;
  };
  // The no-activity note is expected only when the balances are equal and no table header is
  // printed.
  const std::vector<Case> cases = {
      {"two lines", {"Opening balance $2,410.55", "Closing balance $2,410.55"}, true},
      {"one line", {"Opening balance $2,410.55 Closing balance $2,410.55"}, true},
      {"balances that differ", {"Opening balance $2,410.55", "Closing balance $2,410.56"}, false},
      {"a table without rows",
       {"Opening balance $2,410.55", "Closing balance $2,410.55", "Date Description Amount"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatementResult s = read_statement_carefully(reading_view(c.lines), "q.pdf");
    // The no-activity and no-transactions warnings are each searched for anywhere in the list.
    const bool says =
        std::find(s.warnings.begin(), s.warnings.end(), kNoActivityWarning) != s.warnings.end();
    // Exactly one of the two warnings appears in each case.
    EXPECT_EQ(says, c.quiet);
    EXPECT_EQ(
        std::find(s.warnings.begin(), s.warnings.end(), kNoTransactionsWarning) != s.warnings.end(),
        !c.quiet);
  }
}

TEST(CarefulReading, RecordsThePrintedTotalsOfItsRowsInTheHoldersTerms) {
  struct Expected {
    PrintedTotalKind kind;
    int64_t value;
    std::string label;
  };
  struct Case {
    const char* name;
    std::vector<PageSpan> spans;
    bool table_found;
    std::vector<Expected> totals;
  };
  // Totals are kept as positive values, their direction given by the kind.
  const std::vector<Case> cases = {
      {"a checking summary and its section total",
       checking_by_sections(""),
       true,
       {{PrintedTotalKind::kCredits, 150000, "Deposits and Additions"},
        {PrintedTotalKind::kCredits, 150000, "Total Deposits and Additions"}}},
      {"a summary list with a sign apart",
       checking_two_line_header(""),
       true,
       {{PrintedTotalKind::kCredits, 50000, "Deposits/Additions"},
        {PrintedTotalKind::kDebits, 20000, "Withdrawals/Subtractions"}}},
      {"a card's payments are the holder's credits",
       card_in_reading_order(""),
       true,
       {{PrintedTotalKind::kCredits, 1099, "Payment, Credits"}}},
      {"totals and a count of rows under the table",
       reading_view({"Opening balance 100.00", "Closing balance 130.00", "Date Description Amount",
                     "01/05 SALARY 50.00", "01/06 RENT -20.00", "Total credits: 50.00",
                     "Total debits -20.00", "Total checks 0.00", "Number of transactions 2"}),
       true,
       {{PrintedTotalKind::kCredits, 5000, "Total credits"},
        {PrintedTotalKind::kDebits, 2000, "Total debits"},
        {PrintedTotalKind::kCount, 2, "Number of transactions"}}},
      {"no table", reading_view({"Opening balance 100.00", "Closing balance 100.00"}), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StatementResult s = read_statement_carefully(c.spans, "t.pdf");
    ASSERT_TRUE(s.metadata.evidence);
    EXPECT_EQ(s.metadata.evidence->table_found, c.table_found);
    const std::vector<PrintedTotal>& totals = s.metadata.evidence->printed_totals;
    ASSERT_EQ(totals.size(), c.totals.size());
    for (std::size_t i = 0; i < totals.size(); ++i) {
      EXPECT_EQ(totals[i].kind, c.totals[i].kind);
      EXPECT_EQ(totals[i].value, c.totals[i].value);
      EXPECT_EQ(totals[i].label, c.totals[i].label);
      EXPECT_EQ(totals[i].source.page, 1u);
      // Each total's line box must enclose its amount box.
      EXPECT_TRUE(holds(totals[i].source.line, totals[i].source.amount));
    }
  }
}

TEST(ReadingChain, AReconciledStandardReadingIsKeptAndTheCarefulReadingNeverRuns) {
  const std::vector<PageSpan> spans = testing::three_page_statement_spans();
  // Set only if the chain asks the callback for spans.
  bool asked = false;
  // The callback returns the same spans as the first argument and records that it was called.
  const StatementReading reading = run_reading_chain(spans, "dec.pdf", [&] {
    asked = true;
    return spans;
  });
  // A reconciled standard reading means the callback is never called.
  EXPECT_FALSE(asked);
  EXPECT_FALSE(reading.careful);
  // The kept statement is the standard reading's own, unchanged.
  EXPECT_EQ(reading.statement, parse_statement(spans, "dec.pdf"));
}

TEST(ReadingChain, TheCarefulReadingUsesTheSpansItIsGiven) {
  // The standard reading finds nothing here.
  const std::vector<PageSpan> unreadable = reading_view({"nothing to read here"});
  // The careful reading reads the spans the callback returns, not the unreadable ones given first.
  const StatementReading reading =
      run_reading_chain(unreadable, "s.pdf", [] { return card_in_reading_order(""); });
  EXPECT_TRUE(reading.careful);
  EXPECT_TRUE(reading.statement.reconciliation.reconciled);
}

TEST(ReadingChain, WhenNeitherReconcilesTheBetterExplainedReadingIsKept) {
  StatementResult standard;
  StatementResult careful;
  // Only the careful reading knows a balance, so it explains more.
  careful.metadata.beginning_balance_cents = 100;
  EXPECT_TRUE(explains_more(careful, standard));
  EXPECT_FALSE(explains_more(standard, careful));
  // Neither explains more than an equal reading.
  EXPECT_FALSE(explains_more(standard, standard));  // a tie keeps the standard reading

  standard.metadata.beginning_balance_cents = 100;
  careful.transactions.resize(2);
  // Balances now tie, and the careful reading wins by its rows, one of which has a running
  // balance.
  careful.transactions[0].running_balance_cents = 5;
  EXPECT_TRUE(explains_more(careful, standard));
}

std::string spans_json(const std::vector<PageSpan>& spans) {
  OrderedJson array = OrderedJson::array();
  // Each span is written by the same to_json the entry's parser expects.
  for (const PageSpan& span : spans)
    array.push_back(to_json(span));
  // The JSON text that read_statement_spans receives.
  return write_json(array);
}

TEST(ReadStatementSpansEntry, GivesTheChainsStatementAndSaysWhichReadingItCameFrom) {
  const std::string careful_json = spans_json(card_in_reading_order(""));
  const auto careful = read_statement_spans(careful_json, "c.pdf");
  ASSERT_TRUE(careful);
  EXPECT_TRUE(careful.value().careful);
  // The entry's JSON must match the chain's statement written compactly.
  EXPECT_EQ(careful.value().statement_json,
            write_json(run_reading_chain(card_in_reading_order(""), "c.pdf").statement,
                       JsonStyle::kCompact));

  const std::string standard_json = spans_json(testing::three_page_statement_spans());
  const auto standard = read_statement_spans(standard_json, "dec.pdf");
  ASSERT_TRUE(standard);
  EXPECT_FALSE(standard.value().careful);
  // The standard reading reconciles here, so the entry returns the parser's own statement.
  EXPECT_EQ(standard.value().statement_json,
            write_json(parse_statement(testing::three_page_statement_spans(), "dec.pdf"),
                       JsonStyle::kCompact));

  const auto bad = read_statement_spans(R"([{"page":"1"}])", "x.pdf");
  ASSERT_FALSE(bad);
  // The page field is a string, and the error names its place as [0].page.
  EXPECT_EQ(bad.error(), "Invalid PageSpan JSON: [0].page: expected an integer, found string");
}

}  // namespace
}  // namespace tallyvale
