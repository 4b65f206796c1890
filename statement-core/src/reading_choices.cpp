/*
 * Turns reading choices given as text or as a JSON object (locale, statement type, bank profile
 * and account number) into typed values, and turns the chosen ones back into a one-line warning.
 * Each parse_*_choice maps text to its value through a lookup or std::from_chars, and on no match
 * returns a Failure that names the option and lists what is accepted. reading_choices_from_json
 * runs the three string parsers through string_member, checks the account member itself, and
 * returns the first Failure it meets.
 */
#include "tallyvale/reading_choices.h"

#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

namespace tallyvale {

namespace {

struct LocaleName {
  ReadingLocale locale;
  std::string_view id;
};

// locale_id indexes this array by the enum's numeric value, so the entries must stay in
// ReadingLocale's order; locale_from_id only scans it.
constexpr std::array kLocaleNames = {
    LocaleName{ReadingLocale::kUs, "us"},
    LocaleName{ReadingLocale::kDayFirstDot, "day-first-dot"},
    LocaleName{ReadingLocale::kDayFirstComma, "day-first-comma"},
    LocaleName{ReadingLocale::kIndia, "india"},
};

// Joins the ids of kAllBankProfiles with ", " in that order, e.g. "chase, bank_of_america, …", so
// the profile error lists a newly added profile without any change here.
std::string profile_ids() {
  std::string ids;
  for (BankProfile profile : kAllBankProfiles) {
    if (!ids.empty()) ids += ", ";
    ids += profile_id(profile);
  }
  return ids;
}

// Builds e.g. invalid("locale", "xx", "us or india") → "Invalid locale 'xx': expected us or
// india".
Failure invalid(std::string_view option, std::string_view text, std::string_view taken) {
  return Failure{"Invalid " + std::string(option) + " '" + std::string(text) + "': expected " +
                 std::string(taken)};
}

// A member that is absent or null is no choice; a present one must be a string the parser takes.
template <class T>
Result<std::optional<T>> string_member(const nlohmann::json& object, const char* name,
                                       Result<T> (*parse)(std::string_view)) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::optional<T>{};
  if (!it->is_string()) return Failure{std::string(name) + " must be a string or null"};
  Result<T> parsed = parse(it->get_ref<const std::string&>());
  if (!parsed) return Failure{parsed.error()};
  return std::optional<T>{parsed.value()};
}

}  // namespace

std::string_view locale_id(ReadingLocale locale) {
  return kLocaleNames[static_cast<std::size_t>(locale)].id;
}

std::optional<ReadingLocale> locale_from_id(std::string_view id) {
  for (const LocaleName& name : kLocaleNames) {
    if (name.id == id) return name.locale;
  }
  return std::nullopt;
}

Result<ReadingLocale> parse_locale_choice(std::string_view text) {
  if (const auto locale = locale_from_id(text)) return *locale;
  return invalid("locale", text, "us, day-first-dot, day-first-comma or india");
}

Result<StatementType> parse_statement_type_choice(std::string_view text) {
  if (const auto type = statement_type_from_id(text)) return *type;
  return invalid("statement type", text, "bank or card");
}

Result<BankProfile> parse_profile_choice(std::string_view text) {
  if (const auto profile = profile_from_id(text)) return *profile;
  return invalid("profile", text, "one of " + profile_ids());
}

// from_chars takes no sign, space or prefix and must consume all of the text: "12" → 12, "12a"
// stops before 'a' and fails, "" fails, "0" is refused, and "4294967296" fails with
// result_out_of_range.
Result<uint32_t> parse_account_choice(std::string_view text) {
  uint32_t account = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), account);
  if (error != std::errc{} || end != text.data() + text.size() || account == 0) {
    return invalid("account", text, "a number from 1");
  }
  return account;
}

Result<ReadingChoices> reading_choices_from_json(const nlohmann::json& object) {
  if (!object.is_object()) return Failure{"reading choices must be a JSON object"};
  ReadingChoices choices;
  auto locale = string_member<ReadingLocale>(object, "locale", parse_locale_choice);
  if (!locale) return Failure{locale.error()};
  choices.locale = locale.value();
  auto type = string_member<StatementType>(object, "statementType", parse_statement_type_choice);
  if (!type) return Failure{type.error()};
  choices.statement_type = type.value();
  auto profile = string_member<BankProfile>(object, "profile", parse_profile_choice);
  if (!profile) return Failure{profile.error()};
  choices.profile = profile.value();
  if (const auto it = object.find("account"); it != object.end() && !it->is_null()) {
    // Only a non-negative JSON integer passes is_number_unsigned, so -1, 1.5 and "3" fail, and 0
    // and anything above 2^32−1 are refused before the narrowing cast.
    if (!it->is_number_unsigned() || it->get<uint64_t>() == 0 || it->get<uint64_t>() > UINT32_MAX) {
      return Failure{"account must be a number from 1 or null"};
    }
    choices.account = static_cast<uint32_t>(it->get<uint64_t>());
  }
  return choices;
}

// Lists only the choices that are set, in a fixed order joined by "; ". For example, locale us
// with account 3 gives "Read as chosen: locale us; account 3.".
std::string choices_warning(const ReadingChoices& choices) {
  std::string named;
  const auto add = [&](std::string_view what, std::string_view value) {
    named += named.empty() ? "" : "; ";
    named += std::string(what) + " " + std::string(value);
  };
  if (choices.locale) add("locale", locale_id(*choices.locale));
  if (choices.statement_type) add("statement type", statement_type_id(*choices.statement_type));
  if (choices.profile) add("profile", profile_id(*choices.profile));
  if (choices.account) add("account", std::to_string(*choices.account));
  return "Read as chosen: " + named + ".";
}

}  // namespace tallyvale
