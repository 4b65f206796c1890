// Every word the engine looks for on a statement, kept as data: bank detection rules, section
// titles, column headers, balance labels and markers. Adding a bank's words happens here only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tallyvale/records.h"

namespace tallyvale::vocabulary {

// All keywords are lower case and are compared with lower-cased text.
enum class Match : uint8_t {
  kEquals,    // the whole trimmed text
  kContains,  // a plain substring
};

struct Keyword {
  Match match;
  std::string_view word;
};

// --- Bank detection over the first lines of a statement --------------------------------------

inline constexpr std::size_t kProfileDetectionLines = 80;

inline constexpr std::string_view kChaseWords[] = {"jpmorgan chase", "chase business",
                                                   "chase total checking", "chase.com"};
inline constexpr std::string_view kBankOfAmericaWords[] = {"bank of america", "bankofamerica.com"};
inline constexpr std::string_view kWellsFargoWords[] = {"wells fargo", "wellsfargo.com"};
inline constexpr std::string_view kMercuryWords[] = {
    "mercury.com", "mercury technologies", "mercury checking", "choice financial", "column n.a."};
inline constexpr std::string_view kStripeWords[] = {"stripe.com", "stripe balance"};
inline constexpr std::string_view kWiseWords[] = {"wise business", "wise.com", "wise us inc"};
inline constexpr std::string_view kAmexWords[] = {"american express", "amex"};

// A rule holds when the text contains `required` (when not empty) and any of `any_of`.
struct ProfileRule {
  BankProfile profile;
  std::string_view required;
  std::span<const std::string_view> any_of;
};

// Tested in this order; the first rule that holds decides, so the order settles every tie.
inline constexpr ProfileRule kProfileRules[] = {
    {BankProfile::kChase, "", kChaseWords},
    {BankProfile::kBankOfAmerica, "", kBankOfAmericaWords},
    {BankProfile::kWellsFargo, "", kWellsFargoWords},
    // "Mercury" alone is as likely a payee as the bank.
    {BankProfile::kMercury, "mercury", kMercuryWords},
    {BankProfile::kStripe, "stripe", kStripeWords},
    {BankProfile::kWise, "", kWiseWords},
    {BankProfile::kAmex, "", kAmexWords},
};

// --- Sections, summary boxes and summary lines -----------------------------------------------

inline constexpr std::string_view kDefaultSectionName = "Transactions";

inline constexpr Keyword kCreditSectionKeywords[] = {
    {Match::kContains, "deposits and additions"},
    {Match::kContains, "deposits & additions"},
    {Match::kContains, "deposits and other credits"},
    {Match::kContains, "payments and credits"},
    {Match::kEquals, "credits"},
    {Match::kEquals, "deposits"},
};

inline constexpr Keyword kDebitSectionKeywords[] = {
    {Match::kContains, "electronic withdrawals"},
    {Match::kContains, "atm & debit card withdrawals"},
    {Match::kContains, "atm and debit card"},
    {Match::kContains, "checks paid"},
    {Match::kContains, "other withdrawals"},
    {Match::kContains, "withdrawals and subtractions"},
    {Match::kContains, "withdrawals & debits"},
    {Match::kContains, "service fees"},
    {Match::kContains, "fees and charges"},
    {Match::kContains, "new charges"},
};

// Card statements list purchases under a plain "Charges" title.
inline constexpr Keyword kAmexDebitSectionKeywords[] = {
    {Match::kContains, "charges"},
};

inline constexpr Keyword kNeutralSectionKeywords[] = {
    {Match::kEquals, "transactions"},        {Match::kEquals, "account activity"},
    {Match::kEquals, "all transactions"},    {Match::kEquals, "transaction detail"},
    {Match::kEquals, "transaction history"},
};

// Longer lines are sentences that happen to mention a section word, not titles.
inline constexpr std::size_t kMaxSectionHeaderBytes = 80;

// Totals repeat a section's name ("Total Deposits and Additions") without opening it.
inline constexpr std::string_view kTotalPrefix = "total ";

inline constexpr Keyword kSummaryBoxTitles[] = {
    {Match::kEquals, "account summary"},
    {Match::kEquals, "balance summary"},
    {Match::kEquals, "checking summary"},
    {Match::kEquals, "statement summary"},
    {Match::kEquals, "summary of account activity"},
};

inline constexpr std::string_view kSummaryLineStarts[] = {
    "total ",          "subtotal",         "beginning balance", "opening balance", "ending balance",
    "closing balance", "previous balance", "new balance",       "balance forward",
};
inline constexpr std::string_view kSummaryLineContains[] = {
    "total deposits", "total withdrawals", "total electronic", "total checks",
    "total credits",  "total debits",      "net change",
};

// Summary lines that close a table: rows stop until the next section or header row.
inline constexpr std::string_view kClosingSummaryStarts[] = {"total "};
inline constexpr std::string_view kClosingSummaryContains[] = {"ending balance"};

// --- Column header rows ----------------------------------------------------------------------

enum class ColumnKind : uint8_t { kDate, kDescription, kCredit, kDebit, kBalance, kAmount };

struct ColumnHeaderWord {
  ColumnKind kind;
  Keyword keyword;
};

// Tested per cell in this order; the first entry that matches gives the cell's kind.
inline constexpr ColumnHeaderWord kColumnHeaderWords[] = {
    {ColumnKind::kDate, {Match::kEquals, "date"}},
    {ColumnKind::kDate, {Match::kEquals, "post date"}},
    {ColumnKind::kDate, {Match::kEquals, "date paid"}},
    {ColumnKind::kDate, {Match::kEquals, "trans date"}},
    {ColumnKind::kDescription, {Match::kContains, "description"}},
    {ColumnKind::kDescription, {Match::kContains, "details"}},
    {ColumnKind::kDescription, {Match::kContains, "merchant"}},
    {ColumnKind::kDescription, {Match::kContains, "payee"}},
    {ColumnKind::kDescription, {Match::kContains, "particulars"}},
    {ColumnKind::kDescription, {Match::kContains, "transaction"}},
    {ColumnKind::kCredit, {Match::kEquals, "credits"}},
    {ColumnKind::kCredit, {Match::kEquals, "credit"}},
    {ColumnKind::kCredit, {Match::kContains, "deposits"}},
    {ColumnKind::kCredit, {Match::kContains, "additions"}},
    {ColumnKind::kCredit, {Match::kEquals, "inflow"}},
    {ColumnKind::kDebit, {Match::kEquals, "debits"}},
    {ColumnKind::kDebit, {Match::kEquals, "debit"}},
    {ColumnKind::kDebit, {Match::kContains, "withdrawals"}},
    {ColumnKind::kDebit, {Match::kContains, "subtractions"}},
    {ColumnKind::kDebit, {Match::kEquals, "outflow"}},
    {ColumnKind::kBalance, {Match::kEquals, "balance"}},
    {ColumnKind::kAmount, {Match::kEquals, "amount"}},
    {ColumnKind::kAmount, {Match::kEquals, "usd amount"}},
    {ColumnKind::kAmount, {Match::kEquals, "amount (usd)"}},
    {ColumnKind::kBalance, {Match::kEquals, "ending balance"}},
    {ColumnKind::kBalance, {Match::kEquals, "running balance"}},
    {ColumnKind::kBalance, {Match::kEquals, "ending daily balance"}},
};

// --- Header facts ----------------------------------------------------------------------------

inline constexpr std::string_view kBeginningBalanceLabels[] = {
    "beginning balance", "opening balance", "previous balance", "starting balance"};
inline constexpr std::string_view kBeginningBalanceExclusions[] = {"average"};
inline constexpr std::string_view kEndingBalanceLabels[] = {"ending balance", "closing balance",
                                                            "new balance"};
inline constexpr std::string_view kEndingBalanceExclusions[] = {"average", "daily"};

inline constexpr std::string_view kAccountNumberMarkers[] = {"account number", "account #",
                                                             "acct #", "card ending"};

struct AccountLabelWord {
  std::string_view word;
  std::string_view label;
};

// The first entry the line contains gives the label; entries of one label stand together, so
// this is "the first rule that holds".
inline constexpr AccountLabelWord kAccountLabelWords[] = {
    {"business complete checking", "Business Checking"},
    {"business checking", "Business Checking"},
    {"fundamentals banking", "Business Checking"},
    {"startup checking", "Operating Checking"},
    {"operating checking", "Operating Checking"},
    {"corporate card", "Credit Card"},
    {"business platinum", "Credit Card"},
    {"credit card", "Credit Card"},
    {"savings", "Business Savings"},
};

// Only the first lines of page 1 name the account kind; later mentions are ads and notes.
inline constexpr std::size_t kAccountLabelLines = 15;

struct CurrencyMarker {
  std::string_view word;
  std::string_view code;
};

// The first entry the line contains gives the code (EUR markers before GBP markers).
inline constexpr CurrencyMarker kCurrencyMarkers[] = {
    {"currency: eur", "EUR"},
    {"\xE2\x82\xAC" /* € */, "EUR"},
    {"currency: gbp", "GBP"},
    {"\xC2\xA3" /* £ */, "GBP"},
};

// --- Rows: continuation lines, check numbers, references, payees ----------------------------

// Header and footer lines that follow a row are not part of its description.
inline constexpr std::string_view kNonContinuationStarts[] = {"statement ", "account ", "period",
                                                              "page "};
inline constexpr std::string_view kNonContinuationContains[] = {"beginning balance",
                                                                "ending balance"};

inline constexpr std::string_view kCheckNumberMarkers[] = {"check #", "check no.", "check no ",
                                                           "chk #", "check "};
inline constexpr std::string_view kReferenceMarkers[] = {
    "ref #", "ref:", "trace #", "trace:", "id:", "conf #", "trn:"};

// Compared case-sensitively with the description as printed.
inline constexpr std::string_view kPayeeCutMarkers[] = {
    " - ", " / ", " Ref ", " REF ", " Trace ", " ID: ", " PPD ", " CCD ", " WEB "};

// A check row often prints only a date and an amount; it is named after its section.
inline constexpr std::string_view kCheckSectionWord = "check";
inline constexpr std::string_view kCheckPaidDescription = "Check Paid";

// --- The careful reading: column headers, balance labels and tables to skip ------------------

// What a column of a transaction table holds, read from one word of its header.
enum class LayoutRole : uint8_t {
  kDate,
  kDescription,
  kReference,
  kCredit,
  kDebit,
  kAmount,
  kBalance,
  kPoints,  // reward points or cashback: numbers that are not money of the row
  kOther,   // a printed column that is not money (category, exchange rate, account)
};

struct LayoutHeaderWord {
  std::string_view word;  // one lower-case word, punctuation stripped
  LayoutRole role;
};

// Header words in several languages. A header row names a date and at least one money column.
inline constexpr LayoutHeaderWord kLayoutHeaderWords[] = {
    {"date", LayoutRole::kDate},
    {"dates", LayoutRole::kDate},
    {"description", LayoutRole::kDescription},
    {"details", LayoutRole::kDescription},
    {"particulars", LayoutRole::kDescription},
    {"narration", LayoutRole::kDescription},
    {"merchant", LayoutRole::kDescription},
    {"payee", LayoutRole::kDescription},
    {"memo", LayoutRole::kDescription},
    {"libell\xC3\xA9", LayoutRole::kDescription},
    {"libelle", LayoutRole::kDescription},
    {"op\xC3\xA9"
     "ration",
     LayoutRole::kDescription},
    {"operation", LayoutRole::kDescription},
    {"op\xC3\xA9"
     "rations",
     LayoutRole::kDescription},
    {"operations", LayoutRole::kDescription},
    {"d\xC3\xA9"
     "tail",
     LayoutRole::kDescription},
    {"detail", LayoutRole::kDescription},
    {"\xD0\xB4\xD0\xB0\xD1\x82\xD0\xB0", LayoutRole::kDate},  // дата
    {"\xD0\xBE\xD0\xBF\xD0\xB5\xD1\x80\xD0\xB0\xD1\x86\xD0\xB8\xD1\x8F",
     LayoutRole::kDescription},  // операция
    {"\xD0\xBF\xD0\xBB\xD0\xB0\xD1\x82\xD0\xB5\xD0\xBB\xD1\x8C\xD1\x89\xD0\xB8\xD0\xBA",
     LayoutRole::kDescription},                                         // плательщик
    {"\xD1\x81\xD1\x83\xD0\xBC\xD0\xBC\xD0\xB0", LayoutRole::kAmount},  // сумма
    {"check", LayoutRole::kReference},
    {"cheque", LayoutRole::kReference},
    {"ref", LayoutRole::kReference},
    {"reference", LayoutRole::kReference},
    {"deposits", LayoutRole::kCredit},
    {"additions", LayoutRole::kCredit},
    {"credits", LayoutRole::kCredit},
    {"credit", LayoutRole::kCredit},
    {"receipts", LayoutRole::kCredit},
    {"cr\xC3\xA9"
     "dit",
     LayoutRole::kCredit},
    {"withdrawals", LayoutRole::kDebit},
    {"subtractions", LayoutRole::kDebit},
    {"debits", LayoutRole::kDebit},
    {"debit", LayoutRole::kDebit},
    {"payments", LayoutRole::kDebit},
    {"d\xC3\xA9"
     "bit",
     LayoutRole::kDebit},
    {"amount", LayoutRole::kAmount},
    {"balance", LayoutRole::kBalance},
    {"solde", LayoutRole::kBalance},
    {"rewards", LayoutRole::kPoints},
    {"points", LayoutRole::kPoints},
    {"cashback", LayoutRole::kPoints},
    {"category", LayoutRole::kOther},
    {"exchange", LayoutRole::kOther},
};

// Labels of the balance a statement starts from and ends with, compared with the start of a
// line (after any dates printed before them).
inline constexpr std::string_view kOpeningBalanceLabels[] = {
    "beginning balance",
    "balance forward",
    "previous balance",
    "opening balance",
    "balance brought forward",
    "brought forward",
    "last month's balance",
    "starting balance",
    "previous statement balance",
    "previous amount due",
    "balance as on",
    "solde pr\xC3\xA9"
    "c\xC3\xA9"
    "dent",
    "solde precedent",
    "ancien solde",
    "\xD0\xB2\xD1\x85\xD0\xBE\xD0\xB4\xD1\x8F\xD1\x89\xD0\xB8\xD0\xB9 "
    "\xD0\xBE\xD1\x81\xD1\x82\xD0\xB0\xD1\x82\xD0\xBE\xD0\xBA",  // входящий остаток
};
inline constexpr std::string_view kClosingBalanceLabels[] = {
    "ending balance",
    "closing balance",
    "new balance",
    "total amount due",
    "your total amount due",
    "statement balance",
    "balance carried forward",
    "carried forward",
    "nouveau solde",
    "\xD0\xB8\xD1\x81\xD1\x85\xD0\xBE\xD0\xB4\xD1\x8F\xD1\x89\xD0\xB8\xD0\xB9 "
    "\xD0\xBE\xD1\x81\xD1\x82\xD0\xB0\xD1\x82\xD0\xBE\xD0\xBA",  // исходящий остаток
};
// French statements print the balance on a date ("Solde créditeur au 02/06/2014") both before
// the rows and after them: the first is the opening balance, the next the closing one. A
// debit balance is an overdraft.
inline constexpr std::string_view kBalanceOnDateLabels[] = {
    "solde crediteur au",
    "solde cr\xC3\xA9"
    "diteur au",
    "solde debiteur au",
    "solde d\xC3\xA9"
    "biteur au",
};
inline constexpr std::string_view kDebitBalanceWords[] = {"debiteur",
                                                          "d\xC3\xA9"
                                                          "biteur"};
// Balances carried from one page to the next inside the table: neither the statement's opening
// nor its closing balance, and no row.
inline constexpr std::string_view kInterimBalanceLabels[] = {"interim balance"};
// Words that make a balance label something else ("average ending balance").
inline constexpr std::string_view kBalanceLabelExclusions[] = {"average", "daily", "minimum"};

// Labels of figures a summary prints beside its balances that are no balance (what is due, a
// limit, a rate, points), matched as whole words anywhere in a label: their values are never
// taken as a balance.
inline constexpr std::string_view kNotBalanceLabels[] = {
    "minimum payment",
    "minimum amount",
    "minimum due",
    "payment due",
    "amount due date",
    "credit limit",
    "credit line",
    "available credit",
    "cash limit",
    "cash advance limit",
    "available cash",
    "past due",
    "overdue",
    "reward points",
    "rewards",
    "points",
    "interest rate",
    "annual percentage rate",
    "paiement minimum",
    "montant minimum",
    "plafond",
    "cr\xC3\xA9"
    "dit disponible",
    "credit disponible",
    "taux",
    "taeg",
    "d\xC3\xA9"
    "couvert autoris\xC3\xA9",
    "decouvert autorise",
    "\xD0\xBC\xD0\xB8\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBD\xD1\x8B\xD0\xB9 "
    "\xD0\xBF\xD0\xBB\xD0\xB0\xD1\x82\xD0\xB5\xD0\xB6",  // минимальный платеж
    "\xD0\xBB\xD0\xB8\xD0\xBC\xD0\xB8\xD1\x82",          // лимит
    "\xD1\x81\xD1\x82\xD0\xB0\xD0\xB2\xD0\xBA\xD0\xB0",  // ставка
    "\xD0\xB1\xD0\xB0\xD0\xBB\xD0\xBB\xD1\x8B",          // баллы
};

// Labels of the totals a statement prints of its rows, the whole label before the value: each
// names all of the rows' credits or all of their debits, in the account holder's terms (a
// card's payments are credits). Totals of one kind of row ("Total checks") are not among them.
struct TotalLabel {
  std::string_view label;
  PrintedTotalKind kind;
};
inline constexpr TotalLabel kAccountTotalLabels[] = {
    {"total credits", PrintedTotalKind::kCredits},
    {"total deposits", PrintedTotalKind::kCredits},
    {"total additions", PrintedTotalKind::kCredits},
    {"total deposits and additions", PrintedTotalKind::kCredits},
    {"total deposits and other additions", PrintedTotalKind::kCredits},
    {"total deposits and other credits", PrintedTotalKind::kCredits},
    {"deposits and additions", PrintedTotalKind::kCredits},
    {"deposits and other additions", PrintedTotalKind::kCredits},
    {"deposits and other credits", PrintedTotalKind::kCredits},
    {"deposits/additions", PrintedTotalKind::kCredits},
    {"total des cr\xC3\xA9"
     "dits",
     PrintedTotalKind::kCredits},
    {"total des credits", PrintedTotalKind::kCredits},
    {"total debits", PrintedTotalKind::kDebits},
    {"total withdrawals", PrintedTotalKind::kDebits},
    {"total subtractions", PrintedTotalKind::kDebits},
    {"total withdrawals and subtractions", PrintedTotalKind::kDebits},
    {"total withdrawals and other debits", PrintedTotalKind::kDebits},
    {"total withdrawals and other subtractions", PrintedTotalKind::kDebits},
    {"withdrawals and other debits", PrintedTotalKind::kDebits},
    {"withdrawals and other subtractions", PrintedTotalKind::kDebits},
    {"withdrawals/subtractions", PrintedTotalKind::kDebits},
    {"total des d\xC3\xA9"
     "bits",
     PrintedTotalKind::kDebits},
    {"total des debits", PrintedTotalKind::kDebits},
};
inline constexpr TotalLabel kCardTotalLabels[] = {
    {"total payments and credits", PrintedTotalKind::kCredits},
    {"total payments and other credits", PrintedTotalKind::kCredits},
    {"payments and other credits", PrintedTotalKind::kCredits},
    {"payments and credits", PrintedTotalKind::kCredits},
    {"payments/credits", PrintedTotalKind::kCredits},
    {"payment/credits", PrintedTotalKind::kCredits},
    {"payments, credits", PrintedTotalKind::kCredits},
    {"payment, credits", PrintedTotalKind::kCredits},
};
// Labels of the number of rows a statement prints, followed by a whole number.
inline constexpr std::string_view kRowCountLabels[] = {"number of transactions",
                                                       "total number of transactions",
                                                       "transaction count", "number of entries"};

// Titles of tables that repeat what the transactions already say.
inline constexpr std::string_view kSkippedTableTitles[] = {
    "daily ending balance", "daily balance", "daily ledger balance", "solde quotidien"};

// Titles of check lists. Some statements list their checks twice, among the day's rows and
// again in such a list; a row of the list that repeats one read elsewhere is not read twice.
inline constexpr std::string_view kCheckListTitles[] = {
    "checks paid",   "checks written",    "checks cleared",
    "check summary", "summary of checks", "checks and other debits"};

// Labels of the date a statement closes on, when it prints no period.
inline constexpr std::string_view kClosingDateLabels[] = {"closing date", "statement date",
                                                          "statement closing date"};

// Words of a summary line that closes the record before it ("Total fees charged").
inline constexpr std::string_view kLayoutTotalStarts[] = {"total ", "totals ", "subtotal"};

// Short words a header row may print between its column names ("Merchant Name or Transaction
// Description $ Amount"); any other word in lower case makes the line a sentence.
inline constexpr std::string_view kHeaderConnectors[] = {
    "of",      "or",          "and",          "&",
    "to",      "in",          "no",           "no.",
    "#",       "$",           "($)",          "/",
    "-",       "per",         "ending",       "daily",
    "posting", "transaction", "number",       "en",
    "de",      "des",         "du",           "valeur",
    "euros",   "eur",         "\xE2\x82\xAC", "(\xE2\x82\xAC)"};

// Words that show a statement is a card's rather than a deposit account's.
// Currencies printed as words of their own beside amounts, lower-cased.
inline constexpr std::string_view kCurrencyWords[] = {"\xE2\x82\xB9" /* rupee sign */,
                                                      "rs.",
                                                      "rs",
                                                      "inr",
                                                      "s$",
                                                      "sgd",
                                                      "usd",
                                                      "us$",
                                                      "eur",
                                                      "gbp",
                                                      "rub",
                                                      "\xD1\x80\xD1\x83\xD0\xB1." /* "руб." */,
                                                      "aud",
                                                      "cad",
                                                      "chf",
                                                      "hkd",
                                                      "jpy",
                                                      "$",
                                                      "\xE2\x82\xAC" /* euro sign */,
                                                      "\xC2\xA3" /* pound sign */};

inline constexpr std::string_view kCardStatementWords[] = {
    "minimum payment due", "credit limit",       "credit line", "total amount due",
    "minimum payment",     "minimum amount due", "total dues",  "payment due date"};

std::optional<LayoutRole> layout_role_of(std::string_view lower_word);
bool is_opening_balance_label(std::string_view lower_text, std::size_t& label_length);
bool is_closing_balance_label(std::string_view lower_text, std::size_t& label_length);
bool is_balance_on_date_label(std::string_view lower_text, std::size_t& label_length);
// A label of kNotBalanceLabels, standing as whole words in `lower_text`.
bool is_not_balance_label(std::string_view lower_text);

// Where `word` stands as whole words in `lower_text` from `from` on (no letter or digit, of any
// script, on either side), or npos.
std::size_t find_word(std::string_view lower_text, std::string_view word, std::size_t from = 0);

// What a bank account's total of its rows adds up, when `lower_label` is one of
// kAccountTotalLabels as a whole.
std::optional<PrintedTotalKind> account_total_kind(std::string_view lower_label);

// --- Matching --------------------------------------------------------------------------------

// Lower-cases ASCII letters of `s` into `out`, reusing its buffer: passes lower-case every
// line once and keep one buffer for it.
void assign_lower(std::string& out, std::string_view s);

// `lower` is already lower-cased; equals compares the trimmed text.
bool matches(const Keyword& keyword, std::string_view lower);
bool matches_any(std::span<const Keyword> keywords, std::string_view lower);
bool contains_any(std::span<const std::string_view> words, std::string_view lower);
bool starts_with_any(std::span<const std::string_view> words, std::string_view lower);

// Direction a section title announces.
enum class SectionKind : uint8_t { kCredit, kDebit, kNeutral };

// Credit, debit and neutral titles are tried in that order; "charges" counts for amex only.
std::optional<SectionKind> match_section(std::string_view lower_line, BankProfile profile);

bool is_summary_box_title(std::string_view lower_line);

// Totals and balance lines that are never transactions.
bool is_summary_line(std::string_view lower_line);

// A summary line that ends a table ("Total ...", "Ending balance ...").
bool is_closing_summary_line(std::string_view lower_line);

std::optional<ColumnKind> classify_column_header(std::string_view lower_cell);

bool is_beginning_balance_label(std::string_view lower_line);
bool is_ending_balance_label(std::string_view lower_line);
bool has_account_number_marker(std::string_view lower_line);
std::optional<std::string_view> account_label_for(std::string_view lower_line);
std::optional<std::string_view> currency_for(std::string_view lower_line);

// A line after a row that still belongs to the page, not to the row's description.
bool is_non_continuation_line(std::string_view lower_line);

}  // namespace tallyvale::vocabulary
