// The statement records every stage, writer and shell shares. Money is int64 cents,
// dates are "YYYY-MM-DD" texts, absent values are std::optional.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvale {

// One positioned text fragment in PDF points, x from the left, y from the top, pages from 1.
struct PageSpan {
  uint32_t page = 1;
  double x = 0;
  double y = 0;
  double width = -1;  // negative: not given
  double height = 0;  // 0.5 or less: not given
  std::string text;

  bool operator==(const PageSpan&) const = default;
};

enum class Direction { kCredit, kDebit };

// A debit exactly when the amount is negative; zero is a credit.
inline Direction direction_of(int64_t amount_cents) {
  return amount_cents < 0 ? Direction::kDebit : Direction::kCredit;
}

std::string_view direction_id(Direction direction);
std::optional<Direction> direction_from_id(std::string_view id);

// The order is an index into the profile tables.
enum class BankProfile : uint8_t {
  kChase,
  kBankOfAmerica,
  kWellsFargo,
  kMercury,
  kStripe,
  kWise,
  kAmex,
  kUniversalAdaptive,
};

inline constexpr std::array kAllBankProfiles = {
    BankProfile::kChase,      BankProfile::kBankOfAmerica,
    BankProfile::kWellsFargo, BankProfile::kMercury,
    BankProfile::kStripe,     BankProfile::kWise,
    BankProfile::kAmex,       BankProfile::kUniversalAdaptive,
};

std::string_view profile_id(BankProfile profile);            // "bank_of_america"
std::string_view profile_display_name(BankProfile profile);  // "Bank of America"
std::optional<BankProfile> profile_from_id(std::string_view id);

// A box on a page in PDF points, x from the left and y from the top, as the spans are measured.
struct SourceBox {
  double x0 = 0;  // left
  double y0 = 0;  // top
  double x1 = 0;  // right
  double y1 = 0;  // bottom

  bool operator==(const SourceBox&) const = default;
};

// Where a figure was printed: its page, the box of its printed line and the box of the amount
// it was read from.
struct PrintedSource {
  uint32_t page = 0;
  SourceBox line;
  SourceBox amount;

  bool operator==(const PrintedSource&) const = default;
};

// Where a balance came from: read where it was printed, or derived from other printed figures
// (a summary's terms, a running balance, a rounded total), which `from` names.
struct BalanceSource {
  std::optional<PrintedSource> printed;
  std::string derived;  // how it was derived; empty when printed
  std::vector<PrintedSource> from;
  std::optional<std::string> file;  // in a merge, the statement file it comes from

  bool operator==(const BalanceSource&) const = default;
};

struct Transaction {
  std::string id;  // "tx-0001"
  uint32_t page = 0;
  uint32_t line_index = 0;
  std::string date;  // "YYYY-MM-DD"
  std::string raw_date;
  std::string payee;
  std::string description;
  std::string section;
  std::optional<std::string> check_number;
  std::optional<std::string> reference;
  int64_t amount_cents = 0;
  Direction direction = Direction::kCredit;
  std::optional<int64_t> running_balance_cents;
  std::string fitid;
  std::optional<std::string> source_file;
  bool edited = false;
  std::optional<PrintedSource> source;  // where the row was printed; none for a row typed in

  bool operator==(const Transaction&) const = default;
};

// "tx-" and the 1-based sequence number, at least four digits: tx-0001, tx-10000.
std::string transaction_id(std::size_t sequence);

// What kind of account the statement is of. A card statement is kept in the holder's terms, as
// a bank account is: what is owed is a negative balance, a charge a debit.
enum class StatementType : uint8_t { kBankAccount, kCreditCard };

std::string_view statement_type_id(StatementType type);  // "bank", "card"
std::optional<StatementType> statement_type_from_id(std::string_view id);

inline constexpr std::string_view kDefaultAccountLabel = "Checking Account";
inline constexpr std::string_view kUnknownAccountLast4 = "0000";
inline constexpr std::string_view kDefaultCurrency = "USD";

// What a statement prints about its own rows, which the rows read must agree with.
enum class PrintedTotalKind : uint8_t { kCredits, kDebits, kCount };

std::string_view printed_total_kind_id(PrintedTotalKind kind);  // "credits", "debits", "count"
std::optional<PrintedTotalKind> printed_total_kind_from_id(std::string_view id);

struct PrintedTotal {
  PrintedTotalKind kind = PrintedTotalKind::kCredits;
  int64_t value = 0;  // a magnitude in cents, or a number of rows
  std::string label;  // as printed: "Total credits"
  PrintedSource source;

  bool operator==(const PrintedTotal&) const = default;
};

// What the reading of a PDF found besides rows and balances: evidence the verdict weighs.
struct ReadingEvidence {
  bool table_found = false;  // a transaction table was found, whether or not rows were read
  std::vector<PrintedTotal> printed_totals;

  bool operator==(const ReadingEvidence&) const = default;
};

struct StatementMetadata {
  std::string file_name;
  BankProfile bank_profile = BankProfile::kUniversalAdaptive;
  std::string bank_name{profile_display_name(BankProfile::kUniversalAdaptive)};
  std::string account_label{kDefaultAccountLabel};
  std::string account_last4{kUnknownAccountLast4};
  std::string currency{kDefaultCurrency};
  StatementType statement_type = StatementType::kBankAccount;
  std::optional<std::string> period_start;
  std::optional<std::string> period_end;
  std::optional<int64_t> beginning_balance_cents;
  std::optional<int64_t> ending_balance_cents;
  uint32_t page_count = 0;
  uint32_t filtered_noise_lines = 0;
  // Where each balance was printed or how it was derived; none for a balance typed in.
  std::optional<BalanceSource> beginning_balance_source;
  std::optional<BalanceSource> ending_balance_source;
  std::optional<ReadingEvidence> evidence;  // present for every reading of a PDF

  bool operator==(const StatementMetadata&) const = default;
};

struct RowDiscrepancy {
  std::string transaction_id;
  uint64_t row_index = 0;
  uint32_t page = 0;
  uint32_t line_index = 0;
  int64_t expected_balance_cents = 0;
  int64_t actual_balance_cents = 0;
  int64_t delta_cents = 0;
  std::string message;

  bool operator==(const RowDiscrepancy&) const = default;
};

struct ReconciliationSummary {
  int64_t beginning_balance_cents = 0;
  int64_t total_credits_cents = 0;
  int64_t total_debits_cents = 0;  // a positive magnitude
  int64_t net_change_cents = 0;
  int64_t computed_ending_balance_cents = 0;
  int64_t statement_ending_balance_cents = 0;
  int64_t discrepancy_cents = 0;
  bool has_statement_balances = false;
  bool has_running_balance = false;
  bool reconciled = false;
  std::vector<RowDiscrepancy> discrepancy_rows;
  std::string status_message;

  bool operator==(const ReconciliationSummary&) const = default;
};

struct StatementResult {
  StatementMetadata metadata;
  std::vector<Transaction> transactions;
  ReconciliationSummary reconciliation;
  std::vector<std::string> warnings;

  bool operator==(const StatementResult&) const = default;
};

}  // namespace tallyvale
