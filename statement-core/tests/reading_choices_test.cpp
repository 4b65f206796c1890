/*
 * Tests the parsers that turn reading choices (locale, statement type, bank profile, account
 * number) from option strings or a JSON object into a ReadingChoices. Each parser returns a Result
 * holding either the value or a message naming the refused input and the accepted values. JSON
 * members that are absent or null leave a choice unset for detection. choices_warning summarises
 * the choices that were set.
 */
#include "tallyvale/reading_choices.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tallyvale {
namespace {

TEST(ReadingChoices, OptionValuesAreTakenOrRefusedByName) {
  EXPECT_EQ(parse_locale_choice("day-first-comma").value(), ReadingLocale::kDayFirstComma);
  EXPECT_EQ(parse_statement_type_choice("card").value(), StatementType::kCreditCard);
  EXPECT_EQ(parse_profile_choice("bank_of_america").value(), BankProfile::kBankOfAmerica);
  EXPECT_EQ(parse_account_choice("2").value(), 2u);

  EXPECT_EQ(parse_locale_choice("uk").error(),
            "Invalid locale 'uk': expected us, day-first-dot, day-first-comma or india");
  EXPECT_EQ(parse_statement_type_choice("savings").error(),
            "Invalid statement type 'savings': expected bank or card");
  // Only a fragment of the list is checked. "Chase" is refused although "chase" is accepted, so
  // names match case-sensitively.
  EXPECT_NE(parse_profile_choice("Chase").error().find("one of chase, bank_of_america"),
            std::string::npos);
  // Zero, a negative number, trailing letters, an empty string and the eleven-digit value are all
  // refused.
  for (const char* account : {"0", "-1", "2x", "", "99999999999"}) {
    SCOPED_TRACE(account);
    EXPECT_FALSE(parse_account_choice(account));
  }
}

TEST(ReadingChoices, JsonMembersAbsentOrNullMeanDetect) {
  // The unknown inboxDir member is ignored and a null locale counts as unset, so no choice is
  // made.
  const Result<ReadingChoices> none =
      reading_choices_from_json(nlohmann::json::parse(R"({"locale": null, "inboxDir": "/in"})"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(none.value().any());

  const Result<ReadingChoices> all = reading_choices_from_json(nlohmann::json::parse(
      R"({"locale": "india", "statementType": "bank", "profile": "amex", "account": 3})"));
  ASSERT_TRUE(all);
  EXPECT_EQ(all.value().locale, ReadingLocale::kIndia);
  EXPECT_EQ(all.value().statement_type, StatementType::kBankAccount);
  EXPECT_EQ(all.value().profile, BankProfile::kAmex);
  EXPECT_EQ(all.value().account, 3u);
  EXPECT_EQ(choices_warning(all.value()),
            "Read as chosen: locale india; statement type bank; profile amex; account 3.");

  struct Case {
    const char* json;
    const char* error;
  };
  // A non-object, a member of the wrong JSON type, an unknown name, a zero account and a numeric
  // string all fail. A bad statement-type value reports the same message as the option parser.
  for (const Case& c : {
           Case{R"([])", "reading choices must be a JSON object"},
           Case{R"({"locale": 1})", "locale must be a string or null"},
           Case{R"({"statementType": "loan"})",
                "Invalid statement type 'loan': expected bank or card"},
           Case{R"({"account": 0})", "account must be a number from 1 or null"},
           Case{R"({"account": "2"})", "account must be a number from 1 or null"},
       }) {
    SCOPED_TRACE(c.json);
    const Result<ReadingChoices> choices = reading_choices_from_json(nlohmann::json::parse(c.json));
    ASSERT_FALSE(choices);
    EXPECT_EQ(choices.error(), c.error);
  }
}

}  // namespace
}  // namespace tallyvale
