// Tests for bank detection and the vocabulary's keyword matching: rule order, the first-lines
// window, equals against contains, and the card-only "Charges" section.
#include "tallyvale/profile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "line_builder.h"
#include "tallyvale/vocabulary.h"

namespace tallyvale {
namespace {

using testing::LineBuilder;
using vocabulary::ColumnKind;
using vocabulary::SectionKind;

// Each string becomes one ordinary line, in the order given.
std::vector<StatementLine> text_lines(const std::vector<std::string>& texts) {
  LineBuilder builder;
  for (const std::string& t : texts)
    builder.text(t);
  return builder.lines();
}

// Rules are tried in a fixed order and the first that holds wins, so the Chase line beats the
// Wells Fargo mention. "Mercury" needs "Technologies" or "Column N.A." beside it, and "stripe
// payout" alone is not enough. Anything else, including no lines, falls back to
// kUniversalAdaptive.
TEST(DetectProfile, FirstRuleThatHoldsDecides) {
  struct Case {
    std::vector<std::string> lines;
    BankProfile expected;
  };
  const Case cases[] = {
      {{"Visit Chase.com", "Wells Fargo transfer"}, BankProfile::kChase},
      {{"JPMorgan Chase Bank, N.A."}, BankProfile::kChase},
      {{"Bank of America, N.A."}, BankProfile::kBankOfAmerica},
      {{"WellsFargo.com/biz"}, BankProfile::kWellsFargo},
      {{"Mercury Technologies, Inc."}, BankProfile::kMercury},
      {{"Mercury", "Column N.A."}, BankProfile::kMercury},
      // "Mercury" alone is a payee: detection moves on to stripe.
      {{"MERCURY INSURANCE", "payout via stripe.com"}, BankProfile::kStripe},
      {{"Mercury"}, BankProfile::kUniversalAdaptive},
      {{"Stripe Balance summary"}, BankProfile::kStripe},
      {{"stripe payout"}, BankProfile::kUniversalAdaptive},
      {{"Wise US Inc."}, BankProfile::kWise},
      {{"AMEX"}, BankProfile::kAmex},
      {{"American Express Business Platinum"}, BankProfile::kAmex},
      {{"Harbor Community Bank"}, BankProfile::kUniversalAdaptive},
      {{}, BankProfile::kUniversalAdaptive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? "(no lines)" : c.lines[0]);
    EXPECT_EQ(detect_profile(text_lines(c.lines)), c.expected);
  }
}

// Noise lines are read too, but only the first 80 lines count. After 80 filler lines, an 81st
// "wellsfargo.com" is ignored, while the same text at index 79, the 80th line, is detected.
TEST(DetectProfile, ReadsNoiseLinesButOnlyTheFirstEighty) {
  LineBuilder with_noise;
  with_noise.noise({{50, "JPMorgan Chase Bank"}});
  EXPECT_EQ(detect_profile(with_noise.lines()), BankProfile::kChase);

  std::vector<std::string> texts(80, "ACH DEBIT");
  texts.push_back("wellsfargo.com");
  EXPECT_EQ(detect_profile(text_lines(texts)), BankProfile::kUniversalAdaptive);
  texts[79] = "wellsfargo.com";
  EXPECT_EQ(detect_profile(text_lines(texts)), BankProfile::kWellsFargo);
}

TEST(DetectProfile, WordsDoNotJoinAcrossLines) {
  // Each line ends with a line feed, so "wells" and "fargo" on two lines are not "wells fargo".
  EXPECT_EQ(detect_profile(text_lines({"wells", "fargo"})), BankProfile::kUniversalAdaptive);
}

// Titles are matched on lowercased text. Some, like "deposits", must be the whole trimmed line,
// while longer titles also match with extra words such as "(continued)".
TEST(Vocabulary, SectionTitles) {
  struct Case {
    std::string lower;
    BankProfile profile;
    std::optional<SectionKind> expected;
  };
  // Chase stands in for any profile other than Amex, the only one under which a bare "charges" is
  // a debit title.
  const BankProfile other = BankProfile::kChase;
  const Case cases[] = {
      {"deposits and additions", other, SectionKind::kCredit},
      {"deposits", other, SectionKind::kCredit},
      {"  deposits ", other, SectionKind::kCredit},  // equals compares the trimmed text
      {"deposits made", other, std::nullopt},        // "deposits" must be the whole line
      {"electronic withdrawals (continued)", other, SectionKind::kDebit},
      {"checks paid", other, SectionKind::kDebit},
      {"charges", other, std::nullopt},
      {"charges", BankProfile::kAmex, SectionKind::kDebit},
      {"new charges", other, SectionKind::kDebit},
      // Credit titles are tried first.
      {"payments and credits / new charges", BankProfile::kAmex, SectionKind::kCredit},
      {"transactions", other, SectionKind::kNeutral},
      {"transaction history", other, SectionKind::kNeutral},
      {"recent transactions", other, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lower);
    EXPECT_EQ(vocabulary::match_section(c.lower, c.profile), c.expected);
  }
}

// The three predicates are checked independently per line. "daily ending balance" is closing but
// no summary line, "totals" matches none, and "account summary continued" shows a box title must
// be the whole line.
TEST(Vocabulary, SummaryLinesAndBoxes) {
  struct Case {
    std::string lower;
    bool summary_line;
    bool closing;
    bool box_title;
  };
  const Case cases[] = {
      {"total deposits and additions 5,000.00", true, true, false},
      {"subtotal 12.00", true, false, false},
      {"beginning balance $1.00", true, false, false},
      {"ending balance $1.00", true, true, false},
      {"daily ending balance", false, true, false},
      {"balance forward", true, false, false},
      {"net change this period", true, false, false},
      {"totals", false, false, false},
      {"account summary", false, false, true},
      {"summary of account activity", false, false, true},
      {"account summary continued", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lower);
    EXPECT_EQ(vocabulary::is_summary_line(c.lower), c.summary_line);
    EXPECT_EQ(vocabulary::is_closing_summary_line(c.lower), c.closing);
    EXPECT_EQ(vocabulary::is_summary_box_title(c.lower), c.box_title);
  }
}

// "post date" is a date column but "date posted" is nothing, so word order matters. "amount due"
// is no column, and in "transaction deposits" the description word wins.
TEST(Vocabulary, ColumnHeaderWordsInTheirOrder) {
  struct Case {
    std::string lower;
    std::optional<ColumnKind> expected;
  };
  const Case cases[] = {
      {"date", ColumnKind::kDate},
      {"post date", ColumnKind::kDate},
      {"date posted", std::nullopt},
      {"transaction description", ColumnKind::kDescription},
      {"deposits/credits", ColumnKind::kCredit},
      {"credit", ColumnKind::kCredit},
      {"withdrawals/debits", ColumnKind::kDebit},
      {"outflow", ColumnKind::kDebit},
      {"balance", ColumnKind::kBalance},
      {"ending daily balance", ColumnKind::kBalance},
      {"amount (usd)", ColumnKind::kAmount},
      // Description words come before credit words.
      {"transaction deposits", ColumnKind::kDescription},
      {"amount due", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lower);
    EXPECT_EQ(vocabulary::classify_column_header(c.lower), c.expected);
  }
}

}  // namespace
}  // namespace tallyvale
