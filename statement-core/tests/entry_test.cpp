/*
 * Checks the JSON-facing entry points: parsing an empty statement, parsing page spans with their
 * error prefix and output style, numbering transactions, and re-reconciling an edited statement.
 * Every call returns a Result, which is tested for success before value() or error() is read. A
 * starts-with check is written as rfind(prefix, 0) == 0. edited_statement gives rows whose
 * directions and identifiers disagree with their amounts. Sending it through JSON and back then
 * shows which fields reconcile_statement_json recomputes and which it leaves as written.
 */
#include "tallyvale/entry.h"

#include <gtest/gtest.h>

#include "statement_builder.h"
#include "tallyvale/parse.h"

namespace tallyvale {
namespace {

using Json = nlohmann::json;

// With no spans every default shows: profile, bank name, label, last four digits, currency and
// zero counts. Both warnings appear, the missing transactions first and the missing balances
// second.
TEST(ParseStatement, EmptyInputGivesTheEmptyStatementWithBothWarnings) {
  const StatementResult s = parse_statement({}, "x.pdf");
  EXPECT_EQ(s.metadata.file_name, "x.pdf");
  EXPECT_EQ(s.metadata.bank_profile, BankProfile::kUniversalAdaptive);
  EXPECT_EQ(s.metadata.bank_name, "Universal Adaptive");
  EXPECT_EQ(s.metadata.account_label, "Checking Account");
  EXPECT_EQ(s.metadata.account_last4, "0000");
  EXPECT_EQ(s.metadata.currency, "USD");
  EXPECT_FALSE(s.metadata.period_start || s.metadata.period_end);
  EXPECT_FALSE(s.metadata.beginning_balance_cents || s.metadata.ending_balance_cents);
  EXPECT_EQ(s.metadata.page_count, 0u);
  EXPECT_EQ(s.metadata.filtered_noise_lines, 0u);
  EXPECT_TRUE(s.transactions.empty());
  EXPECT_EQ(s.warnings, (std::vector<std::string>{std::string(kNoTransactionsWarning),
                                                  std::string(kBalancesMissingWarning)}));
  // The result must equal a default-built summary that differs only in its message, so nothing
  // else is filled in when a balance is absent.
  ReconciliationSummary empty;
  empty.status_message =
      "Statement beginning or ending balance missing \u2014 enter header balances to verify "
      "reconciliation.";
  EXPECT_EQ(s.reconciliation, empty);
}

TEST(ParseStatementSpans, ReportsBadSpanJsonWithItsPrefix) {
  const auto result = parse_statement_spans(R"([{"page":"1"}])", "x.pdf");
  ASSERT_FALSE(result);
  // The reader message is the JSON path, here element 0's page key, then what was expected and
  // what was found, behind the fixed prefix.
  EXPECT_EQ(result.error(), "Invalid PageSpan JSON: [0].page: expected an integer, found string");
}

TEST(ParseStatementSpans, WritesCompactOrPrettyJson) {
  const auto compact = parse_statement_spans("[]", "x.pdf");
  ASSERT_TRUE(compact);
  EXPECT_EQ(compact.value().rfind(R"({"metadata":{"fileName":"x.pdf","bankProfile":)", 0), 0u);
  const auto pretty = parse_statement_spans("[]", "x.pdf", JsonStyle::kPretty);
  ASSERT_TRUE(pretty);
  EXPECT_EQ(pretty.value().rfind("{\n  \"metadata\": {\n    \"fileName\": \"x.pdf\",", 0), 0u);
}

TEST(TransactionId, PadsToFourDigitsWithoutLimit) {
  EXPECT_EQ(transaction_id(1), "tx-0001");
  EXPECT_EQ(transaction_id(9999), "tx-9999");
  // Past four digits the number is written in full and never cut.
  EXPECT_EQ(transaction_id(10000), "tx-10000");
}

StatementResult edited_statement() {
  StatementResult s = parse_statement({}, "x.pdf");
  // The balances reconcile with the rows: 10000 minus 4500 plus 0 gives the ending 5500.
  s.metadata.beginning_balance_cents = 10000;
  s.metadata.ending_balance_cents = 5500;
  s.transactions = {testing::make_transaction(-4500, 5500), testing::make_transaction(0)};
  testing::number_transactions(s.transactions);
  s.transactions[0].description = "Amazon Web Services!";
  s.transactions[0].date = "2026-01-05";
  s.transactions[0].direction = Direction::kCredit;  // contradicts the sign
  s.transactions[0].fitid = "stale";
  s.transactions[1].direction = Direction::kDebit;
  return s;
}

TEST(ReconcileStatementJson, RecomputesDirectionsFitidsAndReconciliation) {
  const StatementResult before = edited_statement();
  const auto result = reconcile_statement_json(write_json(to_json(before)));
  ASSERT_TRUE(result) << result.error();
  const StatementResult after = read_statement(result.value()).value();
  EXPECT_EQ(after.transactions[0].direction, Direction::kDebit);
  EXPECT_EQ(after.transactions[1].direction, Direction::kCredit);  // zero is a credit
  // The stale identifier is replaced with the one fitid_test expects for a row with this amount
  // and description.
  EXPECT_EQ(after.transactions[0].fitid, "TVCD1280AB73675305C8F6");
  EXPECT_TRUE(after.reconciliation.reconciled);
  EXPECT_EQ(after.metadata, before.metadata);
  EXPECT_EQ(after.warnings, before.warnings);
  EXPECT_EQ(after.transactions[0].description, before.transactions[0].description);
}

// The Workbench re-reconciles after every edit: a card must come back a card.
TEST(ReconcileStatementJson, ACardStaysACard) {
  StatementResult before = edited_statement();
  before.metadata.statement_type = StatementType::kCreditCard;
  const auto result = reconcile_statement_json(write_json(before));
  ASSERT_TRUE(result) << result.error();
  const StatementResult after = read_statement(result.value()).value();
  // Whole metadata is compared, so the credit card statement type must survive the round trip.
  EXPECT_EQ(after.metadata, before.metadata);
}

TEST(ReconcileStatementJson, PrefixesReaderMessages) {
  const auto result = reconcile_statement_json("{}");
  ASSERT_FALSE(result);
  // "{}" is valid JSON but lacks metadata, so the failure comes from the statement reader and
  // carries its prefix.
  EXPECT_EQ(result.error(), "Invalid StatementResult JSON: metadata: required key is missing");
}

}  // namespace
}  // namespace tallyvale
