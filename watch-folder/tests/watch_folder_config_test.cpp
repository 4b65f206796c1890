/*
 * Tests watch_folder_config_from_json, which turns parsed JSON into a WatchFolderConfig or an
 * error naming the bad member as "config.<key>", with "[index]" added for array items. inboxDir
 * and outputDir are required and kept as written. exportFormats, tesseractPath and pollIntervalMs
 * take defaults when absent or null. locale, statementType and profile fill ReadingChoices, left
 * unset to mean detection. Members the reader does not know, such as "theme" or "account", are
 * ignored.
 */
#include "tallyvale/watch_folder_config.h"

#include <gtest/gtest.h>

namespace tallyvale {
namespace {

using Json = nlohmann::json;

TEST(WatchFolderConfig, AbsentMembersTakeTheirDefaults) {
  const Result<WatchFolderConfig> config =
      watch_folder_config_from_json(Json::parse(R"({"inboxDir":" in ","outputDir":"out"})"));
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config.value().inbox_dir, " in ");  // trimmed only when a run uses it
  EXPECT_EQ(config.value().output_dir, "out");
  EXPECT_EQ(config.value().export_formats, (std::vector<std::string>{"qbo", "xlsx"}));
  EXPECT_EQ(config.value().tesseract_path, std::nullopt);
  EXPECT_EQ(config.value().poll_interval_ms, 2500u);
  // All choices unset, which means each file's reading is detected.
  EXPECT_EQ(config.value().choices, ReadingChoices{});
}

TEST(WatchFolderConfig, GivenMembersAreKeptAsWritten) {
  const Result<WatchFolderConfig> config = watch_folder_config_from_json(Json::parse(
      R"({"inboxDir":"i","outputDir":"o","exportFormats":[" QBO","pdf",""],)"
      R"("tesseractPath":"/opt/tess","pollIntervalMs":18446744073709551615,"theme":"dark"})"));
  ASSERT_TRUE(config) << config.error();
  // Items are kept raw, " QBO" and "" included; trimming and filtering happen when a run uses
  // them.
  EXPECT_EQ(config.value().export_formats, (std::vector<std::string>{" QBO", "pdf", ""}));
  EXPECT_EQ(config.value().tesseract_path, "/opt/tess");
  EXPECT_EQ(config.value().poll_interval_ms, UINT64_MAX);

  const Result<WatchFolderConfig> empty = watch_folder_config_from_json(
      Json::parse(R"({"inboxDir":"i","outputDir":"o","exportFormats":[],"tesseractPath":null})"));
  ASSERT_TRUE(empty) << empty.error();
  // An explicit empty array stays empty here, while null gives the default pair.
  EXPECT_TRUE(empty.value().export_formats.empty());
  EXPECT_EQ(empty.value().tesseract_path, std::nullopt);
}

TEST(WatchFolderConfig, NullMeansAbsent) {
  struct Case {
    const char* json;
    std::vector<std::string> export_formats;
  };
  const Case cases[] = {
      {R"({"inboxDir":"i","outputDir":"o","exportFormats":null})", {"qbo", "xlsx"}},
      {R"({"inboxDir":"i","outputDir":"o","exportFormats":null,"tesseractPath":null})",
       {"qbo", "xlsx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Result<WatchFolderConfig> config = watch_folder_config_from_json(Json::parse(c.json));
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config.value().export_formats, c.export_formats);
    EXPECT_EQ(config.value().tesseract_path, std::nullopt);
  }
}

TEST(WatchFolderConfig, ReadingChoicesAreReadAndAbsentOrNullMeansDetect) {
  struct Case {
    const char* members;
    std::optional<ReadingLocale> locale;
    std::optional<StatementType> statement_type;
    std::optional<BankProfile> profile;
  };
  // An empty member list and explicit nulls both leave all three choices unset. "card" maps to
  // kCreditCard and "bank" to kBankAccount.
  const Case cases[] = {
      {"", {}, {}, {}},
      {R"(,"locale":null,"statementType":null,"profile":null)", {}, {}, {}},
      {R"(,"locale":"india")", ReadingLocale::kIndia, {}, {}},
      {R"(,"locale":"day-first-comma","statementType":"card","profile":"amex")",
       ReadingLocale::kDayFirstComma, StatementType::kCreditCard, BankProfile::kAmex},
      {R"(,"statementType":"bank","profile":null)", {}, StatementType::kBankAccount, {}},
      // Which account is each file's own question: a folder never chooses one.
      {R"(,"profile":"wells_fargo","account":2)", {}, {}, BankProfile::kWellsFargo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.members);
    const Result<WatchFolderConfig> config = watch_folder_config_from_json(
        Json::parse(std::string(R"({"inboxDir":"i","outputDir":"o")") + c.members + "}"));
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config.value().choices,
              (ReadingChoices{c.locale, c.statement_type, c.profile, std::nullopt}));
  }
}

TEST(WatchFolderConfig, BadMembersAreNamed) {
  struct Case {
    const char* json;
    const char* message;
  };
  // A missing required key is reported for inboxDir before outputDir. Type errors name the JSON
  // type found. -1 is "out of range", while 2.5 is "expected an integer". A top-level array fails
  // with the bare "config:" prefix. Bad values repeat the allowed list, and profile matching is
  // case-sensitive: a capitalised name fails although its lowercase form is listed.
  const Case cases[] = {
      {R"({"outputDir":"o"})", "config.inboxDir: required key is missing"},
      {R"({"inboxDir":"i"})", "config.outputDir: required key is missing"},
      {R"({"inboxDir":3,"outputDir":"o"})", "config.inboxDir: expected a string, found number"},
      {R"({"inboxDir":"i","outputDir":"o","exportFormats":"qbo"})",
       "config.exportFormats: expected an array or null, found string"},
      {R"({"inboxDir":"i","outputDir":"o","exportFormats":["qbo",1]})",
       "config.exportFormats[1]: expected a string, found number"},
      {R"({"inboxDir":"i","outputDir":"o","tesseractPath":false})",
       "config.tesseractPath: expected a string or null, found boolean"},
      {R"({"inboxDir":"i","outputDir":"o","pollIntervalMs":-1})",
       "config.pollIntervalMs: integer out of range"},
      {R"({"inboxDir":"i","outputDir":"o","pollIntervalMs":2.5})",
       "config.pollIntervalMs: expected an integer, found number"},
      {R"({"inboxDir":"i","outputDir":"o","pollIntervalMs":"100"})",
       "config.pollIntervalMs: expected an integer, found string"},
      {R"(["i","o"])", "config: expected an object, found array"},
      {R"({"inboxDir":"i","outputDir":"o","locale":"fr"})",
       "config.locale: Invalid locale 'fr': expected us, day-first-dot, day-first-comma or india"},
      {R"({"inboxDir":"i","outputDir":"o","locale":["us"]})",
       "config.locale: expected a string or null, found array"},
      {R"({"inboxDir":"i","outputDir":"o","statementType":"savings"})",
       "config.statementType: Invalid statement type 'savings': expected bank or card"},
      {R"({"inboxDir":"i","outputDir":"o","statementType":1})",
       "config.statementType: expected a string or null, found number"},
      {R"({"inboxDir":"i","outputDir":"o","profile":"Chase"})",
       "config.profile: Invalid profile 'Chase': expected one of chase, bank_of_america, "
       "wells_fargo, mercury, stripe, wise, amex, universal_adaptive"},
      {R"({"inboxDir":"i","outputDir":"o","profile":false})",
       "config.profile: expected a string or null, found boolean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const Result<WatchFolderConfig> config = watch_folder_config_from_json(Json::parse(c.json));
    // Each case must fail and return exactly the listed message, with no extra prefix or path.
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error(), c.message);
  }
}

}  // namespace
}  // namespace tallyvale
