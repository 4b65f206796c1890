/*
 * Maps the record enums to the string ids that appear in JSON and back again, gives each bank
 * profile a display name, and formats transaction ids. Each *_id function turns an enum into its
 * id, and each *_from_id function compares the text against the id of every known value in turn,
 * returning nullopt when none matches.
 */
#include "tallyvale/records.h"

#include <cstdio>

namespace tallyvale {

namespace {

struct ProfileNames {
  std::string_view id;
  std::string_view display_name;
};

// Indexed by BankProfile.
constexpr std::array<ProfileNames, kAllBankProfiles.size()> kProfileNames = {{
    {"chase", "Chase Business / Banking"},
    {"bank_of_america", "Bank of America"},
    {"wells_fargo", "Wells Fargo"},
    {"mercury", "Mercury"},
    {"stripe", "Stripe Balance"},
    {"wise", "Wise Business"},
    {"amex", "American Express"},
    {"universal_adaptive", "Universal Adaptive"},
}};

}  // namespace

// Any value other than kDebit is written as "credit".
std::string_view direction_id(Direction direction) {
  return direction == Direction::kDebit ? "debit" : "credit";
}

std::optional<Direction> direction_from_id(std::string_view id) {
  if (id == "credit") return Direction::kCredit;
  if (id == "debit") return Direction::kDebit;
  return std::nullopt;
}

// Both lookups index kProfileNames by the enum value, so the table must list profiles in
// BankProfile order.
std::string_view profile_id(BankProfile profile) {
  return kProfileNames[static_cast<std::size_t>(profile)].id;
}

std::string_view profile_display_name(BankProfile profile) {
  return kProfileNames[static_cast<std::size_t>(profile)].display_name;
}

std::optional<BankProfile> profile_from_id(std::string_view id) {
  for (BankProfile profile : kAllBankProfiles) {
    if (profile_id(profile) == id) return profile;
  }
  return std::nullopt;
}

// Any value other than kCreditCard is written as "bank".
std::string_view statement_type_id(StatementType type) {
  return type == StatementType::kCreditCard ? "card" : "bank";
}

std::optional<StatementType> statement_type_from_id(std::string_view id) {
  if (id == "bank") return StatementType::kBankAccount;
  if (id == "card") return StatementType::kCreditCard;
  return std::nullopt;
}

std::string_view printed_total_kind_id(PrintedTotalKind kind) {
  switch (kind) {
    case PrintedTotalKind::kCredits:
      return "credits";
    case PrintedTotalKind::kDebits:
      return "debits";
    case PrintedTotalKind::kCount:
      return "count";
  }
  // This is reached only for a value outside the three enumerators.
  return "credits";
}

std::optional<PrintedTotalKind> printed_total_kind_from_id(std::string_view id) {
  for (PrintedTotalKind kind :
       {PrintedTotalKind::kCredits, PrintedTotalKind::kDebits, PrintedTotalKind::kCount}) {
    if (printed_total_kind_id(kind) == id) return kind;
  }
  return std::nullopt;
}

// %04zu pads to at least four digits, so 7 becomes "tx-0007" while 12345 stays "tx-12345". 32
// bytes hold "tx-" plus the 20 digits of the largest 64-bit size and the terminator.
std::string transaction_id(std::size_t sequence) {
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, "tx-%04zu", sequence);
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace tallyvale
