// Sample statement data as tables: one function per sample. Holders, account numbers and
// references are invented; payees are ordinary merchants and service providers.
#include "sample_definitions.h"

#include <stdexcept>
#include <string>

namespace samplegen {
namespace {

// Builds one table row. The amount's sign carries the direction, negative for money out, and
// cents() throws on a malformed amount, so one typo in any table stops the whole run with status 1
// from main. Notes hold a description's further lines, already broken where the table places them.
Row r(Day date, std::string description, std::string_view amount,
      std::vector<std::string> notes = {}) {
  return Row{.date = date,
             .description = std::move(description),
             .notes = std::move(notes),
             .amount_cents = cents(amount)};
}

// Each of these helpers pins the year and month for one sample's dates; nothing here checks that
// the day exists in its month. nov serves chase_business.
Day nov(int day) {
  return Day{.year = 2026, .month = 11, .day = day};
}
// Used by tampered.
Day sep(int day) {
  return Day{.year = 2026, .month = 9, .day = day};
}
// Used by bank_of_america for the part of its period before the year end.
Day dec(int day) {
  return Day{.year = 2026, .month = 12, .day = day};
}
// The January one year after jan's, used only by bank_of_america so that its period crosses the
// year end; jan is the earlier one.
Day jan27(int day) {
  return Day{.year = 2027, .month = 1, .day = day};
}
// Used by wells_fargo and scanned_chase_source, whose periods cover the same month.
Day oct(int day) {
  return Day{.year = 2026, .month = 10, .day = day};
}
// Used by mercury.
Day aug(int day) {
  return Day{.year = 2026, .month = 8, .day = day};
}
// Used by month_01; month_02 follows on with feb.
Day jan(int day) {
  return Day{.year = 2026, .month = 1, .day = day};
}
Day feb(int day) {
  return Day{.year = 2026, .month = 2, .day = day};
}

// Three pages, four sections, 44 rows; long ACH descriptions wrap as Chase prints them.
StatementData chase_business() {
  // Shared start of the last note line on this sample's transfer entries; each use appends one
  // space and the rest of the line, keeping the single inner spaces that Page::text requires of
  // any run.
  const std::string ind = "Ind Name:Juniper & Rye Catering";
  // Forty-four rows in four sections: twelve deposits adding to 37,363.93, six checks to
  // -5,959.65, twelve card withdrawals to -3,412.85 and fourteen electronic withdrawals to
  // -39,634.57, so the beginning 24,918.40 plus every amount is 13,275.26. Long notes are split
  // into adjacent literals that join with exactly one space. The counter check has an empty
  // description, and Page::text refuses empty text, so that row cannot become a run of its own.
  return StatementData{
      .file_name = "chase-business-3p.pdf",
      .layout = Layout::kChaseBusiness,
      .holder = {.name = "JUNIPER & RYE CATERING LLC",
                 .address = {"2217 N HALSTED ST STE 4", "CHICAGO IL 60614-3308"}},
      .account_number = "000000837462915",
      .product = "Chase Business Complete Checking",
      .period_start = nov(1),
      .period_end = nov(30),
      .beginning_cents = cents("24,918.40"),
      .sections =
          {
              {.title = "DEPOSITS AND ADDITIONS",
               .summary_label = "Deposits and Additions",
               .rows =
                   {
                       r(nov(2), "Remote Online Deposit 1", "3,250.00"),
                       r(nov(3),
                         "Orig CO Name:Square Inc Orig ID:9424300002 Desc Date:261103 CO Entry",
                         "2,418.36",
                         {"Descr:Sq261103 Sec:CCD Trace#:091000017721845 Eed:261103 Ind "
                          "ID:L2Kq7Hm4Zt8Wd",
                          ind + " Trn: 3073621845Tc"}),
                       r(nov(5), "Deposit 1189402216", "1,875.00"),
                       r(nov(6),
                         "Orig CO Name:Square Inc Orig ID:9424300002 Desc Date:261106 CO Entry",
                         "1,962.14",
                         {"Descr:Sq261106 Sec:CCD Trace#:091000017739902 Eed:261106 Ind "
                          "ID:L2Kq7Hm4Zt8Wd",
                          ind + " Trn: 3103739902Tc"}),
                       r(nov(9), "Online Transfer From Sav ...4519 Transaction#: 18273645501",
                         "5,000.00"),
                       r(nov(10),
                         "Orig CO Name:Ezcater Inc Orig ID:1462183390 Desc Date:261110 CO Entry",
                         "4,310.25",
                         {"Descr:Payments Sec:CCD Trace#:021000028855130 Eed:261110 Ind "
                          "ID:Ez-77120458",
                          ind + " Trn: 3148855130Tc"}),
                       r(nov(13), "Remote Online Deposit 1", "2,640.00"),
                       r(nov(16),
                         "Orig CO Name:Square Inc Orig ID:9424300002 Desc Date:261116 CO Entry",
                         "2,205.78",
                         {"Descr:Sq261116 Sec:CCD Trace#:091000017790415 Eed:261116 Ind "
                          "ID:L2Kq7Hm4Zt8Wd",
                          ind + " Trn: 3203790415Tc"}),
                       r(nov(18),
                         "Fedwire Credit Via: Bmo Bank N.A./071000288 B/O: Lakeview Medical",
                         "6,850.00",
                         {"Partners LLC Chicago IL 60611 Ref: Chase Nyc/Ctr/Bnf=Juniper & Rye "
                          "Catering",
                          "Imad: 1118Mmqfmp2K004417 Trn: 4418902322Ff"}),
                       r(nov(20), "Deposit 1189402293", "980.00"),
                       r(nov(23),
                         "Orig CO Name:Ezcater Inc Orig ID:1462183390 Desc Date:261123 CO Entry",
                         "3,127.50",
                         {"Descr:Payments Sec:CCD Trace#:021000028871946 Eed:261123 Ind "
                          "ID:Ez-77120458",
                          ind + " Trn: 3278871946Tc"}),
                       r(nov(27),
                         "Orig CO Name:Square Inc Orig ID:9424300002 Desc Date:261127 CO Entry",
                         "2,744.90",
                         {"Descr:Sq261127 Sec:CCD Trace#:091000017834477 Eed:261127 Ind "
                          "ID:L2Kq7Hm4Zt8Wd",
                          ind + " Trn: 3313834477Tc"}),
                   }},
              {.title = "CHECKS PAID",
               .summary_label = "Checks Paid",
               .rows =
                   {
                       r(nov(4), "Check # 1187", "-1,250.00"),
                       r(nov(9), "Check # 1188", "-486.20"),
                       r(nov(12), "Check # 1190", "-2,300.00"),
                       r(nov(17), "Check # 1191", "-175.00"),
                       // A counter check: Chase prints no number and no description.
                       r(nov(19), "", "-640.00"),
                       r(nov(25), "Check # 1193", "-1,108.45"),
                   }},
              {.title = "ATM & DEBIT CARD WITHDRAWALS",
               .summary_label = "ATM & Debit Card Withdrawals",
               .rows =
                   {
                       r(nov(2), "Card Purchase 10/31 Restaurant Depot #0218 Chicago IL Card 4417",
                         "-612.38"),
                       r(nov(3), "Card Purchase 11/02 Costco Whse #0388 Chicago IL Card 4417",
                         "-284.16"),
                       r(nov(5),
                         "Card Purchase With Pin 11/05 Jewel Osco 3437 Chicago IL Card 4417",
                         "-96.42"),
                       r(nov(7), "Card Purchase 11/06 Webstaurantstore.Com Lititz PA Card 4417",
                         "-348.90"),
                       r(nov(10), "Card Purchase 11/09 Shell Oil 57444201 Chicago IL Card 4417",
                         "-71.25"),
                       r(nov(12),
                         "Card Purchase 11/11 Uline *Ship Supplies Pleasant Pr WI Card 4417",
                         "-219.60"),
                       r(nov(13),
                         "Non-Chase ATM Withdraw 11/13 1350 N Wells St Chicago IL Card 4417",
                         "-200.00"),
                       r(nov(16), "Card Purchase 11/14 Restaurant Depot #0218 Chicago IL Card 4417",
                         "-538.74"),
                       r(nov(19), "Card Purchase 11/18 The Home Depot #1950 Chicago IL Card 4417",
                         "-127.33"),
                       r(nov(23), "Card Purchase 11/21 Costco Whse #0388 Chicago IL Card 4417",
                         "-301.88"),
                       r(nov(24), "Card Purchase 11/23 Toast Inc Boston MA Card 4417", "-165.00"),
                       r(nov(30), "Card Purchase 11/28 Restaurant Depot #0218 Chicago IL Card 4417",
                         "-447.19"),
                   }},
              {.title = "ELECTRONIC WITHDRAWALS",
               .summary_label = "Electronic Withdrawals",
               .rows =
                   {
                       r(nov(2), "Orig CO Name:Gusto Orig ID:9138864001 Desc Date:261102 CO Entry",
                         "-9,842.17",
                         {"Descr:Net Pay Sec:CCD Trace#:091000013325014 Eed:261102 Ind "
                          "ID:Ak7Xq2Lm4Rt",
                          ind + " Trn: 3063325014Tc"}),
                       r(nov(2), "Orig CO Name:Gusto Orig ID:9138864001 Desc Date:261102 CO Entry",
                         "-3,311.40",
                         {"Descr:Tax 110226 Sec:CCD Trace#:091000013325022 Eed:261102 Ind "
                          "ID:Ak7Xq2Lm4Rv",
                          ind + " Trn: 3063325022Tc"}),
                       r(nov(3), "11/03 Online Payment 18233476120 To Lakeshore Produce Co",
                         "-1,460.00"),
                       r(nov(5), "Orig CO Name:Comed Orig ID:9007221001 Desc Date:261105 CO Entry",
                         "-842.66",
                         {"Descr:Util Pymt Sec:PPD Trace#:071000019982210 Eed:261105 Ind "
                          "ID:0418837725",
                          ind + " Trn: 3099982210Tc"}),
                       r(nov(6),
                         "Orig CO Name:Peoples Gas Orig ID:1361137000 Desc Date:261106 CO Entry",
                         "-214.08",
                         {"Descr:Gas Pymt Sec:PPD Trace#:071000019990318 Eed:261106 Ind "
                          "ID:5502981144",
                          ind + " Trn: 3109990318Tc"}),
                       r(nov(9), "Online Transfer To Sav ...4519 Transaction#: 18290017764",
                         "-2,000.00"),
                       r(nov(10),
                         "Orig CO Name:Sysco Chicago Orig ID:1741125881 Desc Date:261110 CO",
                         "-2,736.45",
                         {"Entry Descr:Ach Pmt Sec:CCD Trace#:021000020045588 Eed:261110 Ind "
                          "ID:411802",
                          ind + " Trn: 3140045588Tc"}),
                       r(nov(13),
                         "Orig CO Name:Intuit Orig ID:9215986202 Desc Date:261113 CO Entry",
                         "-90.00",
                         {"Descr:Qbooks Onl Sec:CCD Trace#:021000020061774 Eed:261113 Ind "
                          "ID:4417720",
                          ind + " Trn: 3170061774Tc"}),
                       r(nov(16), "Orig CO Name:Gusto Orig ID:9138864001 Desc Date:261116 CO Entry",
                         "-9,655.02",
                         {"Descr:Net Pay Sec:CCD Trace#:091000013380541 Eed:261116 Ind "
                          "ID:Ak7Xq2Lm4Rt",
                          ind + " Trn: 3203380541Tc"}),
                       r(nov(16), "Orig CO Name:Gusto Orig ID:9138864001 Desc Date:261116 CO Entry",
                         "-3,248.77",
                         {"Descr:Tax 111626 Sec:CCD Trace#:091000013380559 Eed:261116 Ind "
                          "ID:Ak7Xq2Lm4Rv",
                          ind + " Trn: 3203380559Tc"}),
                       r(nov(18),
                         "Orig CO Name:Hartford Orig ID:9060452080 Desc Date:261118 CO Entry",
                         "-612.00",
                         {"Descr:Ins Prem Sec:PPD Trace#:021000020095102 Eed:261118 Ind "
                          "ID:72Sbw118840",
                          ind + " Trn: 3220095102Tc"}),
                       r(nov(20), "11/20 Online Payment 18312299041 To Midwest Linen Supply",
                         "-1,318.60"),
                       r(nov(24),
                         "Orig CO Name:Sysco Chicago Orig ID:1741125881 Desc Date:261124 CO",
                         "-3,018.92",
                         {"Entry Descr:Ach Pmt Sec:CCD Trace#:021000020130067 Eed:261124 Ind "
                          "ID:411802",
                          ind + " Trn: 3280130067Tc"}),
                       r(nov(27),
                         "Orig CO Name:Bcbs Illinois Orig ID:1360617000 Desc Date:261127 CO",
                         "-1,284.50",
                         {"Entry Descr:Premium Sec:CCD Trace#:071000010177433 Eed:261127 Ind "
                          "ID:Grp88104",
                          ind + " Trn: 3310177433Tc"}),
                   }},
          },
      .altered_balances = std::nullopt,
      .expected_pages = 3};
}

// One table with running balances. From row 7 on, the printed balances (and the ending balance)
// are $42.50 lower than the amounts give, as if someone had edited them.
StatementData tampered() {
  // Fifteen rows in one section. delta_cents -4250 is the 42.50 of the comment above, and from_row
  // holds 6 where that comment counts the row as 7, the -196.37 debit: after it the amounts give
  // 12,065.62, lowered to 12,023.12. At the end the amounts give 11,927.15, lowered to 11,884.65.
  // The rows themselves are unchanged, so the amounts still add up to the unaltered figures.
  return StatementData{
      .file_name = "tampered-discrepancy.pdf",
      .layout = Layout::kChaseTransactionDetail,
      .holder = {.name = "BLUEGILL DESIGN STUDIO LLC",
                 .address = {"1831 SE DIVISION ST STE 204", "PORTLAND OR 97202-1478"}},
      .account_number = "000000592038177",
      .product = "Chase Business Complete Checking",
      .period_start = sep(1),
      .period_end = sep(30),
      .beginning_cents = cents("6,215.40"),
      .sections =
          {{.title = "TRANSACTION DETAIL",
            .summary_label = "Transaction Detail",
            .rows =
                {
                    r(sep(1), "Card Purchase 08/30 Adobe *Creative Cloud San Jose CA Card 2290",
                      "-89.99"),
                    r(sep(2), "Orig CO Name:Stripe Orig ID:1800948598 Desc Date:260902", "3,480.00",
                      {"CO Entry Descr:Transfer Sec:CCD Trace#:111000029871205 Trn: 2459871205Tc"}),
                    r(sep(3), "Card Purchase 09/02 Figma Monthly San Francisco CA Card 2290",
                      "-75.00"),
                    r(sep(4), "Zelle Payment From Tamarack Print Shop Bacx9Pq2Lw7", "650.00"),
                    r(sep(8), "Orig CO Name:Nw Natural Orig ID:9930224012 Desc Date:260908",
                      "-118.42",
                      {"CO Entry Descr:Gas Pymt Sec:PPD Trace#:123000220418877 Trn: 2518418877Tc"}),
                    r(sep(9), "Remote Online Deposit 1", "2,200.00"),
                    r(sep(10), "Orig CO Name:Portland General Orig ID:9930011204 Desc", "-196.37",
                      {"Date:260910 CO Entry Descr:Elec Pymt Sec:PPD Trace#:123000220431190 Trn: "
                       "2530431190Tc"}),
                    r(sep(14), "Card Purchase 09/12 B&H Photo New York NY Card 2290", "-1,349.00"),
                    r(sep(15), "Orig CO Name:Gusto Orig ID:9138864001 Desc Date:260915",
                      "-4,812.66",
                      {"CO Entry Descr:Net Pay Sec:CCD Trace#:091000013302217 Trn: 2583302217Tc"}),
                    r(sep(15), "Orig CO Name:Gusto Orig ID:9138864001 Desc Date:260915",
                      "-1,604.21",
                      {"CO Entry Descr:Tax 091526 Sec:CCD Trace#:091000013302225 Trn: "
                       "2583302225Tc"}),
                    r(sep(18), "Deposit 1189402377", "5,750.00"),
                    r(sep(22), "Card Purchase 09/20 Squarespace Inc. New York NY Card 2290",
                      "-23.00"),
                    r(sep(25), "Online Transfer To Sav ...7731 Transaction#: 18532290014",
                      "-1,000.00"),
                    r(sep(29), "Orig CO Name:Stripe Orig ID:1800948598 Desc Date:260929",
                      "2,915.40",
                      {"CO Entry Descr:Transfer Sec:CCD Trace#:111000029944120 Trn: 2729944120Tc"}),
                    r(sep(30), "Monthly Service Fee", "-15.00"),
                }}},
      .altered_balances = BalanceAlteration{.from_row = 6, .delta_cents = -4250},
      .expected_pages = 1};
}

// December into January; card purchases carry the merchant's second and third lines.
StatementData bank_of_america() {
  // Shared start of the single note on most transfer rows here; each use appends one space and the
  // rest of the line.
  const std::string indn = "INDN:SUMMIT RIDGE OUTDOOR SUPP";
  // Each section stays in date order while its dates run from dec into jan27. Nineteen rows:
  // deposits add to 22,626.95, card subtractions to -3,108.73, other debits to -18,597.81 and one
  // fee of -16.00, so the beginning 14,880.21 plus the amounts is 15,784.62. The account number
  // carries single spaces, which Page::text accepts.
  return StatementData{
      .file_name = "bofa-crossyear-dec-jan.pdf",
      .layout = Layout::kBankOfAmerica,
      .holder = {.name = "SUMMIT RIDGE OUTDOOR SUPPLY LLC",
                 .address = {"2875 VALMONT RD UNIT 3", "BOULDER CO 80301-4412"}},
      .account_number = "3251 0847 6619",
      .product = "Your Business Advantage Fundamentals Banking",
      .period_start = dec(12),
      .period_end = jan27(11),
      .beginning_cents = cents("14,880.21"),
      .sections =
          {
              {.title = "Deposits and other credits",
               .summary_label = "Deposits and other credits",
               .rows =
                   {
                       r(dec(14), "BKOFAMERICA MOBILE 12/14 3309XXXXX1457 DEPOSIT *MOBILE CO",
                         "1,240.00"),
                       r(dec(18), "SHOPIFY DES:TRANSFER ID:ST-K4Q8W2P1R7C3", "3,862.47",
                         {indn + " CO ID:4223230129 CCD"}),
                       r(dec(22), "BKOFAMERICA ATM 12/22 #000007721 DEPOSIT BOULDER CO", "860.00"),
                       r(dec(29), "SHOPIFY DES:TRANSFER ID:ST-M9R2T6Y4H8B1", "5,118.36",
                         {indn + " CO ID:4223230129 CCD"}),
                       r(jan27(4),
                         "WIRE TYPE:WIRE IN DATE:270104 TIME:1032 ET TRN:2027010400218877",
                         "7,450.00",
                         {"SNDR REF:GLB-INV-20931 ORIG:GOLDEN LEAF BOUTIQUE LLC ID:0041982277",
                          "SNDR BK:FIRST INTERSTATE BANK"}),
                       r(jan27(8), "SHOPIFY DES:TRANSFER ID:ST-Q3W7E1R5T9Y2", "4,096.12",
                         {indn + " CO ID:4223230129 CCD"}),
                   }},
              {.title = "ATM and debit card subtractions",
               .summary_label = "ATM and debit card subtractions",
               .rows =
                   {
                       r(dec(15), "CHECKCARD 1213 PATAGONIA WHOLESALE VENTURA CA", "-2,418.60",
                         {"24692166349100123456789 CKCD 5941 XXXXXXXXXXXX4402",
                          "XXXX XXXX XXXX 4402 WHOLESALE ORDER 1181-20"}),
                       r(dec(17), "CHECKCARD 1216 THE UPS STORE 4471 BOULDER CO", "-86.14",
                         {"24431066350100187712345 CKCD 7399 XXXXXXXXXXXX4402"}),
                       r(dec(21), "CHECKCARD 1219 KING SOOPERS #0087 BOULDER CO", "-142.77",
                         {"24445006353000451288910 CKCD 5411 XXXXXXXXXXXX4402"}),
                       r(dec(28), "CHECKCARD 1224 ADOBE *ACROPRO SUBS SAN JOSE CA", "-29.99",
                         {"24492156358200014522781 CKCD 5734 XXXXXXXXXXXX4402",
                          "XXXX XXXX XXXX 4402 RECURRING"}),
                       r(dec(31), "CHECKCARD 1230 SHELL OIL 57444211 LONGMONT CO", "-64.18"),
                       r(jan27(5), "CHECKCARD 0103 MOUNTAIN HARDWARE SUPPLY LAFAYETTE CO",
                         "-318.45", {"24692167003100256633019 CKCD 5251 XXXXXXXXXXXX4402"}),
                       r(jan27(8), "PURCHASE 0108 USPS PO 0712450302 BOULDER CO", "-48.60"),
                   }},
              {.title = "Other withdrawals and debits",
               .summary_label = "Other withdrawals and debits",
               .rows =
                   {
                       r(dec(15), "XCEL ENERGY-PSCO DES:XCELENERGY ID:53-0912873-4", "-412.08",
                         {indn + " CO ID:8410747111 PPD"}),
                       r(dec(16), "ADP WAGE PAY DES:WAGE PAY ID:471880", "-6,204.33",
                         {indn + " CO ID:9659605001 CCD"}),
                       r(dec(31), "ADP WAGE PAY DES:WAGE PAY ID:471881", "-6,188.90",
                         {indn + " CO ID:9659605001 CCD"}),
                       r(jan27(4), "VALMONT COMMONS LLC DES:RENT ID:SRO-UNIT3", "-3,850.00",
                         {indn + " CO ID:1840551290 PPD"}),
                       r(jan27(7), "IRS DES:USATAXPYMT ID:270107512394761", "-1,942.50",
                         {indn + " CO ID:3387702000 CCD"}),
                   }},
              {.title = "Service fees",
               .summary_label = "Service fees",
               .rows = {r(jan27(11), "Monthly Fee Business Advantage Fundamentals", "-16.00")}},
          },
      .altered_balances = std::nullopt,
      .expected_pages = 2};
}

// Credits and debits in their own columns; the balance is printed on each day's last row.
StatementData wells_fargo() {
  // Twenty-one rows: six credits adding to 34,705.00 and fifteen debits to -24,163.74, so the
  // beginning 12,406.19 plus the amounts is 22,947.45. Three days have two rows each, so under the
  // rule in the comment above only the second row of each pair shows a balance.
  return StatementData{
      .file_name = "wells-fargo-dualcol.pdf",
      .layout = Layout::kWellsFargo,
      .holder = {.name = "COPPERLINE LOGISTICS LLC",
                 .address = {"4120 POWER INN RD STE 8", "SACRAMENTO CA 95826-3811"}},
      .account_number = "5630492871",
      .product = "Initiate Business Checking",
      .period_start = oct(1),
      .period_end = oct(31),
      .beginning_cents = cents("12,406.19"),
      .sections =
          {{.title = "Transaction history",
            .summary_label = "Transaction history",
            .rows =
                {
                    r(oct(1), "Online Transfer From Business Market Rate Savings", "3,000.00",
                      {"xxxxxx4512 Ref #Ib0Q4Lmz2K"}),
                    r(oct(1), "Business to Business ACH Debit - Adp Payroll Fees", "-186.40",
                      {"Adp - Fees 261001 4Xk81 Copperline Logistics"}),
                    r(oct(2), "Edeposit IN Branch/Store 10/02/26 10:41:22 Am", "4,870.00",
                      {"3360 Bradshaw Rd Sacramento CA 4402"}),
                    r(oct(5), "Purchase authorized on 10/03 Chevron 0094412 Sacramento CA",
                      "-412.36", {"S386276573019834 Card 8813"}),
                    r(oct(6), "Check 2204", "-1,150.00"),
                    r(oct(8), "Business to Business ACH Debit - Ca Dept Tax Fee", "-938.12",
                      {"Cdtfa Epmt 261008 0009914402 Copperline Logistics"}),
                    r(oct(9), "WT Fed#04419 Umpqua Bank /Org=Delta Valley Growers Coop",
                      "12,500.00", {"Srf# 0023418876 Trn#261009112834 Rfb# Inv-88102"}),
                    r(oct(13), "Purchase authorized on 10/11 Napa Auto Parts Sacramento CA",
                      "-267.49", {"S466284620183300 Card 8813"}),
                    r(oct(14), "Recurring Payment authorized on 10/13 Comcast Business", "-189.95",
                      {"800-391-3000 PA S586286757123412 Card 8813"}),
                    r(oct(15), "Gusto Net 261015 7Kd2Ls8Qp1M Copperline Logistics", "-8,942.18"),
                    r(oct(15), "Gusto Tax 261015 7Kd2Ls8Qr4N Copperline Logistics", "-2,961.40"),
                    r(oct(16), "Edeposit IN Branch/Store 10/16/26 09:12:40 Am", "5,215.00",
                      {"3360 Bradshaw Rd Sacramento CA 4402"}),
                    r(oct(19), "Business to Business ACH Debit - Wex Inc Fleet Pmt", "-1,846.73",
                      {"261019 0004417729 Copperline Logistics"}),
                    r(oct(20), "Check 2205", "-3,400.00"),
                    r(oct(22), "Online Transfer to Business Market Rate Savings", "-2,000.00",
                      {"xxxxxx4512 Ref #Ib0R7Kpt9W"}),
                    r(oct(23), "Delta Valley Growers Coop Ach Pmt 261023 Inv 88412", "6,780.00"),
                    r(oct(26), "Purchase authorized on 10/24 Harbor Freight Tools", "-154.20",
                      {"Sacramento CA S386297781044512 Card 8813"}),
                    r(oct(28), "Smud Utility Pymt 261028 7704418832 Copperline Logistics",
                      "-486.91"),
                    r(oct(29), "Mobile Deposit : Ref Number :818290311548", "2,340.00"),
                    r(oct(30), "Business to Business ACH Debit - Pacific Fleet Ins", "-1,218.00",
                      {"Prem 261030 Pfi-20417 Copperline Logistics"}),
                    r(oct(30), "Monthly Service Fee", "-10.00"),
                }}},
      .altered_balances = std::nullopt,
      .expected_pages = 2};
}

// A venture-backed software company: payouts in, payroll and SaaS out, one signed column.
StatementData mercury() {
  // Thirty-two rows: seven credits adding to 352,928.57 and twenty-five debits to -322,850.42, so
  // the beginning 182,440.17 plus the amounts is 212,518.32; the largest amount, 25,000,000 cents,
  // is far inside int64_t. One description contains parentheses, which pdf_string escapes. Unlike
  // the other holders, this name and address are mixed case.
  return StatementData{
      .file_name = "mercury-startup-checking.pdf",
      .layout = Layout::kMercury,
      .holder = {.name = "Northwind Labs, Inc.",
                 .address = {"2261 Market St #4518", "San Francisco, CA 94114-1612"}},
      .account_number = "202433924821",
      .product = "Startup Checking",
      .period_start = aug(1),
      .period_end = aug(31),
      .beginning_cents = cents("182,440.17"),
      .sections = {{.title = "Transactions",
                    .summary_label = "Transactions",
                    .rows =
                        {
                            r(aug(1), "Stripe Transfer ST-X4K9P2M7", "18,422.60"),
                            r(aug(1), "Amazon Web Services", "-12,881.34"),
                            r(aug(2), "Google Workspace", "-432.00"),
                            r(aug(3), "Gusto Payroll Net Pay", "-48,210.55"),
                            r(aug(3), "Gusto Payroll Taxes", "-16,884.21"),
                            r(aug(4), "Notion Labs", "-240.00"),
                            r(aug(5), "GitHub Inc", "-1,176.00"),
                            r(aug(6), "Vercel Inc", "-820.00"),
                            r(aug(7), "Stripe Transfer ST-B8N3Q6W1", "21,905.14"),
                            r(aug(8), "Figma Inc", "-675.00"),
                            r(aug(8), "Slack Technologies", "-1,312.50"),
                            r(aug(10), "Carta Inc", "-291.67"),
                            r(aug(11), "Linear Orbit Inc", "-320.00"),
                            r(aug(12), "Datadog Inc", "-2,419.08"),
                            r(aug(13), "Wire from Redwood Gate Ventures II LP", "250,000.00",
                              {"Wire ref NWL-SEED-EXT-0813 Series Seed Extension"}),
                            r(aug(14), "Stripe Transfer ST-H2J7K5L9", "19,880.42"),
                            r(aug(15), "WeWork 600 California St", "-6,400.00"),
                            r(aug(17), "Gusto Payroll Net Pay", "-48,210.55"),
                            r(aug(17), "Gusto Payroll Taxes", "-16,902.77"),
                            r(aug(18), "Twilio Inc", "-1,843.26"),
                            r(aug(19), "OpenAI", "-2,100.00"),
                            r(aug(20), "Functional Software Inc (Sentry)", "-312.00"),
                            r(aug(21), "Stripe Transfer ST-R5T1Y8U3", "22,417.93"),
                            r(aug(22), "Mercury IO Cashback", "186.40"),
                            r(aug(24), "Delta Air Lines", "-1,128.40"),
                            r(aug(25), "Hilton Hotels San Jose", "-842.19"),
                            r(aug(26), "Hale & Marsh LLP", "-7,500.00",
                              {"Invoice 2026-0412 Corporate and financing counsel"}),
                            r(aug(27), "Pilot.com Bookkeeping", "-599.00"),
                            r(aug(28), "Stripe Transfer ST-P9W3J7U2", "20,116.08"),
                            r(aug(28), "AWS Marketplace", "-1,200.00"),
                            r(aug(29), "Zoom Video Communications", "-149.90"),
                            r(aug(31), "Transfer to Mercury Treasury", "-150,000.00"),
                        }}},
      .altered_balances = std::nullopt,
      .expected_pages = 2};
}

// Shared by month_01 and month_02 so that both statements carry the same holder.
Holder fernhill() {
  return Holder{.name = "FERNHILL BAKERY & CAFE LLC",
                .address = {"812 OAK ST", "HOOD RIVER OR 97031-2207"}};
}

StatementData month_01() {
  // Fourteen rows: credits add to 10,941.20 and debits to -8,626.26, so the beginning 9,218.44
  // plus the amounts is 11,533.38.
  return StatementData{
      .file_name = "month-01.pdf",
      .layout = Layout::kCommunityBank,
      .holder = fernhill(),
      .account_number = "******7305",
      .product = "Small Business Checking",
      .period_start = jan(1),
      .period_end = jan(31),
      .beginning_cents = cents("9,218.44"),
      .sections = {{.title = "Account Activity",
                    .summary_label = "Account Activity",
                    .rows =
                        {
                            r(jan(2), "Square Deposit 260102 Fernhill Bakery", "1,864.20"),
                            r(jan(2), "Debit Card Purchase Columbia Restaurant Supply", "-412.37"),
                            r(jan(5), "ACH Debit Pacific Power Utility 260105", "-318.62"),
                            r(jan(6), "Square Deposit 260106 Fernhill Bakery", "2,340.55"),
                            r(jan(8), "Check 1452", "-1,100.00"),
                            r(jan(9), "ACH Debit Sysco Portland Inv 7718402", "-1,284.19"),
                            r(jan(12), "Square Deposit 260112 Fernhill Bakery", "2,018.75"),
                            r(jan(15), "ACH Debit Gusto Net Pay 260115", "-3,905.40"),
                            r(jan(15), "ACH Debit Gusto Taxes 260115", "-1,102.88"),
                            r(jan(20), "Square Deposit 260120 Fernhill Bakery", "2,512.30"),
                            r(jan(22), "Debit Card Purchase Gorge Grain Co Hood River OR",
                              "-276.80"),
                            r(jan(26), "ACH Debit Hartford Insurance 260126", "-214.00"),
                            r(jan(27), "Square Deposit 260127 Fernhill Bakery", "2,205.40"),
                            r(jan(30), "Service Charge Monthly Maintenance", "-12.00"),
                        }}},
      .altered_balances = std::nullopt,
      .expected_pages = 1};
}

// Opens with January's closing balance.
StatementData month_02() {
  // beginning_cents comes from a freshly built month_01, so changing that sample's rows or
  // beginning moves this opening balance with them; month_01 never calls back here. The thirteen
  // amounts below net to +267.80.
  return StatementData{
      .file_name = "month-02.pdf",
      .layout = Layout::kCommunityBank,
      .holder = fernhill(),
      .account_number = "******7305",
      .product = "Small Business Checking",
      .period_start = feb(1),
      .period_end = feb(28),
      .beginning_cents = computed_ending_cents(month_01()),
      .sections = {{.title = "Account Activity",
                    .summary_label = "Account Activity",
                    .rows =
                        {
                            r(feb(2), "Square Deposit 260202 Fernhill Bakery", "1,972.15"),
                            r(feb(3), "Debit Card Purchase Columbia Restaurant Supply", "-388.06"),
                            r(feb(5), "ACH Debit Pacific Power Utility 260205", "-341.17"),
                            r(feb(6), "Check 1453", "-1,100.00"),
                            r(feb(9), "Square Deposit 260209 Fernhill Bakery", "2,260.10"),
                            r(feb(10), "ACH Debit Sysco Portland Inv 7721950", "-1,196.44"),
                            r(feb(13), "ACH Debit Gusto Net Pay 260213", "-3,905.40"),
                            r(feb(13), "ACH Debit Gusto Taxes 260213", "-1,102.88"),
                            r(feb(17), "Square Deposit 260217 Fernhill Bakery", "2,488.00"),
                            r(feb(19), "Debit Card Purchase Gorge Grain Co Hood River OR",
                              "-302.15"),
                            r(feb(23), "Square Deposit 260223 Fernhill Bakery", "2,109.65"),
                            r(feb(25), "ACH Debit Hartford Insurance 260225", "-214.00"),
                            r(feb(27), "Service Charge Monthly Maintenance", "-12.00"),
                        }}},
      .altered_balances = std::nullopt,
      .expected_pages = 1};
}

}  // namespace

// Parses a two-decimal amount such as "-1,108.45" into -110845 cents; commas are skipped wherever
// they stand rather than checked as thousands groups, so "1,2,3.00" gives 12300.
int64_t cents(std::string_view amount) {
  // Only one leading minus is taken; a plus sign or a second minus fails the digit check below.
  const bool negative = !amount.empty() && amount.front() == '-';
  if (negative) amount.remove_prefix(1);
  const size_t point = amount.find('.');
  // The first point must be followed by exactly two characters: "12.5", "12" and "-" all throw
  // here, while ".05" passes and gives 5. The message shows the amount after its minus has been
  // removed.
  if (amount.empty() || point == std::string_view::npos || point + 3 != amount.size()) {
    throw std::invalid_argument("amount needs two decimals: " + std::string(amount));
  }
  int64_t value = 0;
  for (size_t i = 0; i < amount.size(); ++i) {
    const char c = amount[i];
    // The first point and all commas are skipped, so the digits on both sides form one integer in
    // cents; a second point is not skipped and fails the digit check.
    if (c == ',' || i == point) continue;
    if (c < '0' || c > '9') throw std::invalid_argument("not an amount: " + std::string(amount));
    // For "1,108.45" the digits 1, 1, 0, 8, 4, 5 build 110845.
    value = value * 10 + (c - '0');
  }
  // The sign is applied last, so "-0.00" gives 0.
  return negative ? -value : value;
}

// The seven text samples in file-name order; main writes each one under its file_name in the
// output directory. Every call builds fresh data, and month_02 builds month_01 a second time for
// its opening balance.
std::vector<StatementData> text_samples() {
  return {bank_of_america(), chase_business(), mercury(),    month_01(),
          month_02(),        tampered(),       wells_fargo()};
}

StatementData scanned_chase_source() {
  // Kept out of text_samples and written only by --scan-source; the image-only PDF is then made
  // from a scan of that page with --image-pdf. Ten rows: the beginning 8,214.50 plus the amounts
  // is 2,424.20. Its summary labels repeat the upper-case titles.
  return StatementData{.file_name = "scanned-chase-source.pdf",
                       .layout = Layout::kChaseScan,
                       .holder = {.name = "MAPLE STREET DENTAL GROUP PLLC",
                                  .address = {"410 MAPLE ST STE 2", "EVANSTON IL 60201-3914"}},
                       .account_number = "000000471958302",
                       .product = "Chase Business Complete Checking",
                       .period_start = oct(1),
                       .period_end = oct(31),
                       .beginning_cents = cents("8,214.50"),
                       .sections =
                           {
                               {.title = "DEPOSITS AND ADDITIONS",
                                .summary_label = "DEPOSITS AND ADDITIONS",
                                .rows =
                                    {
                                        r(oct(2), "REMOTE ONLINE DEPOSIT", "3,420.00"),
                                        r(oct(9), "DELTA DENTAL INS PAYMENT", "2,186.40"),
                                        r(oct(16), "REMOTE ONLINE DEPOSIT", "2,975.00"),
                                        r(oct(23), "CARECREDIT SETTLEMENT", "1,640.25"),
                                    }},
                               {.title = "CHECKS PAID",
                                .summary_label = "CHECKS PAID",
                                .rows = {r(oct(12), "CHECK # 3057", "-2,450.00")}},
                               {.title = "ELECTRONIC WITHDRAWALS",
                                .summary_label = "ELECTRONIC WITHDRAWALS",
                                .rows =
                                    {
                                        r(oct(5), "GUSTO NET PAY", "-5,318.72"),
                                        r(oct(7), "LAKESIDE DENTAL SUPPLY", "-1,204.66"),
                                        r(oct(14), "COMCAST BUSINESS", "-219.85"),
                                        r(oct(19), "GUSTO NET PAY", "-5,318.72"),
                                        r(oct(28), "ONLINE TRANSFER TO SAVINGS", "-1,500.00"),
                                    }},
                           },
                       .altered_balances = std::nullopt,
                       .expected_pages = 1};
}

}  // namespace samplegen
