// How the user says a statement is to be read when detection guesses wrong: the number form,
// the statement type, the bank, and which of several accounts in one file. Absent means
// detect. Every shell takes the same choices (command-line options, the Watch Folder's config,
// the Workbench's "Read as…"), and the statement's warnings name them, so that an audit shows
// how the file was read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "tallyvale/records.h"
#include "tallyvale/result.h"

namespace tallyvale {

// Dates and amounts as printed: month first with a decimal point (US); day first with a
// decimal point (UK, Singapore), or with a decimal comma (France, Russia); India's day-first
// dates with lakh grouping ("1,20,749.89").
enum class ReadingLocale : uint8_t { kUs, kDayFirstDot, kDayFirstComma, kIndia };

std::string_view locale_id(ReadingLocale locale);  // "us", "day-first-dot", ...
std::optional<ReadingLocale> locale_from_id(std::string_view id);

struct ReadingChoices {
  std::optional<ReadingLocale> locale;
  std::optional<StatementType> statement_type;
  std::optional<BankProfile> profile;
  std::optional<uint32_t> account;  // from 1

  bool any() const { return locale || statement_type || profile || account; }
  bool operator==(const ReadingChoices&) const = default;
};

// Option values as the user types them: "--locale india", "--statement-type card",
// "--profile chase", "--account 2". Failures name the option, the value and the values taken.
Result<ReadingLocale> parse_locale_choice(std::string_view text);
Result<StatementType> parse_statement_type_choice(std::string_view text);
Result<BankProfile> parse_profile_choice(std::string_view text);
Result<uint32_t> parse_account_choice(std::string_view text);

// The same choices as members of a JSON object ("locale", "statementType", "profile",
// "account"; absent or null means detect), as the page, the desktop bridge and the Watch
// Folder's config give them. Other members are the caller's.
Result<ReadingChoices> reading_choices_from_json(const nlohmann::json& object);

// The warning a statement read with choices carries: "Read as chosen: locale india;
// statement type card."
std::string choices_warning(const ReadingChoices& choices);

}  // namespace tallyvale
