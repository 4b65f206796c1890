/*
 * Turns the options that override detection into ReadingChoices: an absent option leaves its field
 * empty, and a bad value becomes a usage error.
 */
#include "reading_options.h"

#include <optional>
#include <string>

namespace tallyvale::cli {

namespace {

// A missing option gives nullopt. A value the parser rejects throws UsageError with the parser's
// own message, which main prints with the command's usage and exit status 2.
template <class T>
std::optional<T> choice(const Args& args, std::string_view option,
                        Result<T> (*parse)(std::string_view)) {
  const std::optional<std::string> text = args.option(option);
  if (!text) return std::nullopt;
  Result<T> parsed = parse(*text);
  if (!parsed) throw UsageError(parsed.error());
  return parsed.value();
}

}  // namespace

ReadingChoices reading_choices_of(const Args& args, AccountOption account) {
  ReadingChoices choices;
  choices.locale = choice(args, "--locale", parse_locale_choice);
  choices.statement_type = choice(args, "--statement-type", parse_statement_type_choice);
  choices.profile = choice(args, "--profile", parse_profile_choice);
  // For kNotTaken the account field is never set.
  if (account == AccountOption::kTaken) {
    choices.account = choice(args, "--account", parse_account_choice);
  }
  return choices;
}

}  // namespace tallyvale::cli
