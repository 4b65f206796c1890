/*
 * Exercises merge_statements, which puts parsed statements into one order, joins their rows into
 * one statement and reports how well the pieces fit together, along with the JSON reader and
 * writers built on it. Inputs are ordered by period start, then the first row's date, then file
 * name byte by byte, and the ordering is stable. From that order the merge renumbers ids,
 * recomputes fitids over the whole list, and compares each ending balance with the next beginning
 * balance. It also groups rows repeated across files into hints, combines metadata from the
 * earliest and latest statements and reconciles the result. The helpers below build statements in
 * the shape the parser leaves them, so each test changes only the fields it is about.
 */
#include "tallyvale/merge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "statement_builder.h"
#include "tallyvale/entry.h"
#include "tallyvale/merge_json.h"
#include "tallyvale/reconcile.h"

namespace tallyvale {
namespace {

// The int64 extremes let tests check that gaps, sums and hint keys wrap or are refused without the
// merge failing.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
using Strings = std::vector<std::string>;

// The fitid is set to a known string so that a test can see the merge overwrite it; the row's
// other fields come from make_transaction.
Transaction row(std::string date, int64_t amount_cents, std::string description,
                std::optional<int64_t> running_balance_cents = std::nullopt) {
  Transaction tx = testing::make_transaction(amount_cents, running_balance_cents);
  tx.date = std::move(date);
  tx.description = std::move(description);
  tx.fitid = "stale";
  return tx;
}

// A parsed statement as the parser leaves it: rows numbered and stamped with the file name.
StatementResult statement(std::string file_name, std::optional<std::string> period_start,
                          std::vector<Transaction> transactions = {},
                          std::optional<int64_t> beginning = std::nullopt,
                          std::optional<int64_t> ending = std::nullopt) {
  StatementResult s;
  // The file name feeds three things: the sort's last tie-break, the duplicate-hint rule that rows
  // come from different files, and the merged rows' source_file.
  s.metadata.file_name = file_name;
  s.metadata.period_start = std::move(period_start);
  s.metadata.beginning_balance_cents = beginning;
  s.metadata.ending_balance_cents = ending;
  // Each row is stamped up front, as the parser does; the merge fills source_file from the
  // statement's file name only where a row has none.
  for (Transaction& tx : transactions)
    tx.source_file = file_name;
  s.transactions = std::move(transactions);
  // The ids given here are thrown away, because the merge renumbers over the joined list.
  testing::number_transactions(s.transactions);
  // Every input carries a warning, and the tests expect the merged warnings to leave it out: a
  // clean merge ends with no warnings at all.
  s.warnings = {"A warning of the single statement"};
  return s;
}

// File names in merge order, as the continuity checks report them.
Strings merge_order(const MergeResult& result) {
  // N statements give N-1 continuity checks. Taking each from_file and then the last to_file
  // recovers all N names, for example a→b and b→c give a, b, c. With zero or one statement the
  // list is empty.
  Strings order;
  for (const ContinuityCheck& check : result.continuity_checks)
    order.push_back(check.from_file);
  if (!result.continuity_checks.empty()) order.push_back(result.continuity_checks.back().to_file);
  return order;
}

Strings descriptions(const StatementResult& s) {
  Strings out;
  for (const Transaction& tx : s.transactions)
    out.push_back(tx.description);
  return out;
}

Strings ids(const StatementResult& s) {
  Strings out;
  for (const Transaction& tx : s.transactions)
    out.push_back(tx.id);
  return out;
}

// Merging nothing still yields a full result: default metadata apart from the file and bank names,
// a reconciliation of no balances and no rows, and one warning. all_continuous is true because no
// pair failed.
TEST(MergeStatements, NothingToMergeGivesTheEmptyMerge) {
  MergeResult expected;
  expected.merged.metadata.file_name = "merged-empty.pdf";
  expected.merged.metadata.bank_name = "Merged Statements";
  expected.merged.reconciliation = reconcile(std::nullopt, std::nullopt, {});
  expected.merged.warnings = {"No statements provided for merge."};
  EXPECT_EQ(merge_statements({}), expected);
  // This checks the expected object's own defaults; the EXPECT_EQ above ties them to the real
  // merge.
  EXPECT_EQ(expected.merged.metadata.bank_profile, BankProfile::kUniversalAdaptive);
  EXPECT_TRUE(expected.all_continuous);
}

// In each case the key is compared as a string, not as a parsed date.
TEST(MergeStatements, OrdersByPeriodStartThenFirstDateThenFileNameBytewise) {
  struct Case {
    std::string_view name;
    std::vector<StatementResult> input;
    Strings order;
  };
  // Case two: a.pdf's key is its first row's date in row order, 2026-03-02, not its earliest date
  // 2026-01-01, so b.pdf (2026-02-01) sorts first. Case three: no period and no rows give an empty
  // key, which sorts before any date. Case four: "2026-01" is a prefix of "2026-01-01" and so
  // sorts first. Case five: 'Z' (0x5A) < 'b' (0x62) < the first UTF-8 byte of é (0xC3).
  const Case cases[] = {
      {"period start decides",
       {statement("feb.pdf", "2026-02-01"), statement("jan.pdf", "2026-01-01")},
       {"jan.pdf", "feb.pdf"}},
      {"first booked date without period",
       {statement("a.pdf", std::nullopt, {row("2026-03-02", 1, "x"), row("2026-01-01", 1, "y")}),
        statement("b.pdf", "2026-02-01")},
       {"b.pdf", "a.pdf"}},
      {"no period and no rows sort first, then by file name",
       {statement("c.pdf", "2026-01-01"), statement("b.pdf", std::nullopt),
        statement("a.pdf", std::nullopt)},
       {"a.pdf", "b.pdf", "c.pdf"}},
      {"a prefix sorts before the longer key",
       {statement("a.pdf", "2026-01-01"), statement("b.pdf", "2026-01")},
       {"b.pdf", "a.pdf"}},
      {"equal keys: file names byte-wise, upper case before lower, UTF-8 last",
       {statement("\u00e9t\u00e9.pdf", "2026-01-01"), statement("b.pdf", "2026-01-01"),
        statement("Z.pdf", "2026-01-01")},
       {"Z.pdf", "b.pdf", "\u00e9t\u00e9.pdf"}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags any failure inside the loop with the case name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(merge_order(merge_statements(c.input)), c.order);
  }
}

// The sort is stable: with the same key and file name the rows follow the input order, in either
// direction.
TEST(MergeStatements, EqualKeysAndFileNamesKeepTheInputOrder) {
  const auto first = statement("same.pdf", "2026-01-01", {row("2026-01-02", 100, "first")});
  const auto second = statement("same.pdf", "2026-01-01", {row("2026-01-02", 100, "second")});
  EXPECT_EQ(descriptions(merge_statements({first, second}).merged), (Strings{"first", "second"}));
  EXPECT_EQ(descriptions(merge_statements({second, first}).merged), (Strings{"second", "first"}));
}

// When the keys differ, the whole MergeResult, warnings and hints included, comes out the same for
// either input order.
TEST(MergeStatements, InputOrderOfDifferentPeriodsDoesNotMatter) {
  const auto jan = statement("jan.pdf", "2026-01-01", {row("2026-01-05", -4500, "AWS")}, 0, -4500);
  const auto feb =
      statement("feb.pdf", "2026-02-01", {row("2026-02-05", 9000, "Pay")}, -4500, 4500);
  EXPECT_EQ(merge_statements({jan, feb}), merge_statements({feb, jan}));
}

// The gap is next beginning minus previous ending. A pair counts as continuous only when both
// balances exist and the gap is zero. Each continuity failure produces exactly one shared warning.
TEST(MergeStatements, ContinuityComparesEndingWithNextBeginning) {
  struct Case {
    std::string_view name;
    std::optional<int64_t> prev_ending;
    std::optional<int64_t> next_beginning;
    ContinuityCheck expected;
  };
  // Only the two balances, the gap and the flag change from case to case; the file names stay
  // fixed at jan.pdf → feb.pdf.
  const auto check = [](int64_t ending, int64_t beginning, int64_t gap, bool continuous) {
    return ContinuityCheck{.from_file = "jan.pdf",
                           .to_file = "feb.pdf",
                           .prev_ending_cents = ending,
                           .next_beginning_cents = beginning,
                           .gap_cents = gap,
                           .continuous = continuous};
  };
  // A missing balance is reported as 0 but still breaks continuity, so a missing ending next to a
  // beginning of 0 is not equal. kMax − kMin is 2^64 − 1, which wraps to −1 in 64 bits; kMin −
  // kMax wraps to 1.
  const Case cases[] = {
      {"equal", 500000, 500000, check(500000, 500000, 0, true)},
      {"beginning 100 cents higher", 500000, 500100, check(500000, 500100, 100, false)},
      {"beginning lower", 500000, 499000, check(500000, 499000, -1000, false)},
      {"absent ending is not equal to 0", std::nullopt, 0, check(0, 0, 0, false)},
      {"absent beginning", 0, std::nullopt, check(0, 0, 0, false)},
      {"both absent", std::nullopt, std::nullopt, check(0, 0, 0, false)},
      // The gap wraps through 64 bits instead of overflowing.
      {"extremes, up", kMin, kMax, check(kMin, kMax, -1, false)},
      {"extremes, down", kMax, kMin, check(kMax, kMin, 1, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MergeResult r =
        merge_statements({statement("jan.pdf", "2026-01-01", {}, 0, c.prev_ending),
                          statement("feb.pdf", "2026-02-01", {}, c.next_beginning, 0)});
    ASSERT_EQ(r.continuity_checks.size(), 1u);
    EXPECT_EQ(r.continuity_checks[0], c.expected);
    EXPECT_EQ(r.all_continuous, c.expected.continuous);
    const Strings warnings =
        c.expected.continuous ? Strings{} : Strings{std::string(kContinuityGapWarning)};
    EXPECT_EQ(r.merged.warnings, warnings);
  }
}

// A → B matches (100 = 100), but B ends at 200 and C begins at 250, a gap of 50. A single failing
// pair is enough to make all_continuous false.
TEST(MergeStatements, OneGapAmongThreeStatementsBreaksContinuity) {
  const MergeResult r = merge_statements({statement("a.pdf", "2026-01-01", {}, 0, 100),
                                          statement("b.pdf", "2026-02-01", {}, 100, 200),
                                          statement("c.pdf", "2026-03-01", {}, 250, 300)});
  ASSERT_EQ(r.continuity_checks.size(), 2u);
  EXPECT_TRUE(r.continuity_checks[0].continuous);
  EXPECT_FALSE(r.continuity_checks[1].continuous);
  EXPECT_EQ(r.continuity_checks[1].gap_cents, 50);
  EXPECT_FALSE(r.all_continuous);
}

// Feb is given first, but Jan's earlier period puts Jan's two rows first. Index 1 is therefore
// Jan's edited row, and index 2 is Feb's row.
TEST(MergeStatements, RenumbersIdsNamesFilesAndRecomputesFitidsOverTheMergedList) {
  auto jan =
      statement("jan.pdf", "2026-01-01",
                {row("2026-01-05", -4500, "Amazon Web Services!"), row("2026-01-06", 1, "x")});
  auto feb = statement("feb.pdf", "2026-02-01", {row("2026-01-05", -4500, "AMAZON WEB SERVICES")});
  // With source_file cleared, the merged row must take its statement's file name.
  feb.transactions[0].source_file = std::nullopt;  // filled from the statement's file name
  jan.transactions[1].source_file = "kept.pdf";
  jan.transactions[1].edited = true;
  jan.transactions[1].page = 3;
  jan.transactions[1].line_index = 17;

  // The edited row's source_file, edited flag, page and line_index all come through unchanged;
  // only the id and fitid are recomputed.
  const MergeResult r = merge_statements({feb, jan});
  const std::vector<Transaction>& txs = r.merged.transactions;
  ASSERT_EQ(txs.size(), 3u);
  EXPECT_EQ(ids(r.merged), (Strings{"tx-0001", "tx-0002", "tx-0003"}));
  EXPECT_EQ(txs[1].source_file, "kept.pdf");
  EXPECT_EQ(txs[2].source_file, "feb.pdf");
  EXPECT_TRUE(txs[1].edited);
  EXPECT_EQ(txs[1].page, 3u);
  EXPECT_EQ(txs[1].line_index, 17u);
  // The occurrence counter runs across files: the February copy is the second of its key.
  EXPECT_EQ(txs[0].fitid, "TVCD1280AB73675305C8F6");
  EXPECT_EQ(txs[2].fitid, "TVCDBB8668CEA3A1B702F3");
  EXPECT_NE(txs[1].fitid, "stale");
}

// 10001 rows check that ids are 1-based, padded to four digits and simply widen after that: index
// 9998 gives tx-9999 and index 10000 gives tx-10001.
TEST(MergeStatements, IdsKeepGrowingPastFourDigits) {
  std::vector<Transaction> rows(10001, row("2026-01-05", 1, "x"));
  const MergeResult r = merge_statements({statement("a.pdf", "2026-01-01", rows)});
  EXPECT_EQ(r.merged.transactions[9998].id, "tx-9999");
  EXPECT_EQ(r.merged.transactions[10000].id, "tx-10001");
}

// A group is keyed on date, amount and a description with case, spaces and punctuation ignored. It
// becomes a hint only when its rows carry at least two different source file names.
TEST(MergeStatements, DuplicateHintsNeedTwoDifferentSourceFiles) {
  struct Case {
    std::string_view name;
    std::vector<StatementResult> input;
    std::vector<DuplicateHint> hints;
  };
  // The hint takes the description of its first member. The hash is checked as a literal value.
  const DuplicateHint aws{.hash = "0226afed28b7db3d",
                          .transaction_ids = {"tx-0001", "tx-0002"},
                          .date = "2026-01-05",
                          .amount_cents = -4500,
                          .description = "Amazon Web Services!"};
  DuplicateHint aws_three = aws;
  aws_three.transaction_ids = {"tx-0001", "tx-0002", "tx-0003"};
  // Repeats inside one file, or in two statements that share a file name, give no hint. Once two
  // files are involved, every member is listed, the in-file repeat included, for three ids in all.
  // A key built on kMin must still group "x" with "X".
  const Case cases[] = {
      {"case, spaces and punctuation differ across two files",
       {statement("a.pdf", "2026-01-01", {row("2026-01-05", -4500, "Amazon Web Services!")}),
        statement("b.pdf", "2026-02-01", {row("2026-01-05", -4500, "AMAZON-WEB SERVICES")})},
       {aws}},
      {"twice inside one file",
       {statement("a.pdf", "2026-01-01",
                  {row("2026-01-05", -4500, "Amazon Web Services!"),
                   row("2026-01-05", -4500, "Amazon Web Services!")})},
       {}},
      {"two statements with the same file name",
       {statement("a.pdf", "2026-01-01", {row("2026-01-05", -4500, "Amazon Web Services!")}),
        statement("a.pdf", "2026-02-01", {row("2026-01-05", -4500, "Amazon Web Services!")})},
       {}},
      {"two in one file and one in another make one group of three",
       {statement("a.pdf", "2026-01-01",
                  {row("2026-01-05", -4500, "Amazon Web Services!"),
                   row("2026-01-05", -4500, "amazon web services")}),
        statement("b.pdf", "2026-02-01", {row("2026-01-05", -4500, "AmazonWebServices")})},
       {aws_three}},
      {"amounts differ",
       {statement("a.pdf", "2026-01-01", {row("2026-01-05", -4500, "Amazon Web Services!")}),
        statement("b.pdf", "2026-02-01", {row("2026-01-05", 4500, "Amazon Web Services!")})},
       {}},
      {"dates differ",
       {statement("a.pdf", "2026-01-01", {row("2026-01-05", -4500, "Amazon Web Services!")}),
        statement("b.pdf", "2026-02-01", {row("2026-01-06", -4500, "Amazon Web Services!")})},
       {}},
      {"the most negative amount",
       {statement("a.pdf", "2026-01-01", {row("2026-01-05", kMin, "x")}),
        statement("b.pdf", "2026-02-01", {row("2026-01-05", kMin, "X")})},
       {{.hash = "837776dc47cad448",
         .transaction_ids = {"tx-0001", "tx-0002"},
         .date = "2026-01-05",
         .amount_cents = kMin,
         .description = "x"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MergeResult r = merge_statements(c.input);
    EXPECT_EQ(r.duplicate_hints, c.hints);
    // Every case that expects hints expects exactly one group, so the last warning must be the
    // count message for 1 group, and cases without hints must not end with it.
    const bool warned = !r.merged.warnings.empty() &&
                        r.merged.warnings.back() ==
                            "1 potential overlapping duplicate transaction group(s) detected "
                            "across files.";
    EXPECT_EQ(warned, !c.hints.empty());
  }
}

// Both files hold the same five rows. The merged rows stay in file order (a's are tx-0001..0005,
// b's tx-0006..0010) rather than being sorted by date, while the hints are sorted by date and,
// within a date, by their first member's position. So Zebra, at tx-0002 and tx-0007, is hint 1.
TEST(MergeStatements, HintsSortByDateAndKeepFirstTransactionOrderWithinADate) {
  // Within 2026-01-05 the groups appear Zebra, Mango, Apple: neither alphabetical nor by hash.
  const std::vector<Transaction> rows = {
      row("2026-01-09", 1, "Late"),  row("2026-01-05", 1, "Zebra"), row("2026-01-05", 1, "Mango"),
      row("2026-01-05", 1, "Apple"), row("2026-01-03", 1, "Early"),
  };
  // All balances are 0, so the pair is continuous and the only warning is the hint count.
  const MergeResult r = merge_statements(
      {statement("a.pdf", "2026-01-01", rows, 0, 0), statement("b.pdf", "2026-02-01", rows, 0, 0)});
  Strings order;
  for (const DuplicateHint& hint : r.duplicate_hints)
    order.push_back(hint.description);
  EXPECT_EQ(order, (Strings{"Early", "Zebra", "Mango", "Apple", "Late"}));
  EXPECT_EQ(r.duplicate_hints[1].transaction_ids, (Strings{"tx-0002", "tx-0007"}));
  EXPECT_EQ(r.merged.warnings, (Strings{"5 potential overlapping duplicate transaction group(s) "
                                        "detected across files."}));
}

// Given mar, jan, feb, the earliest (jan) supplies the base metadata: profile, bank, account,
// currency, period start and beginning balance. The latest (mar) supplies the period end and
// ending balance, even when that balance is absent; feb's 3000 is not used in its place.
TEST(MergeStatements, CombinesMetadataFromFirstAndLastStatement) {
  auto jan = statement("jan.pdf", "2026-01-01", {}, 1000, 2000);
  jan.metadata.bank_profile = BankProfile::kChase;
  jan.metadata.bank_name = "Chase";
  jan.metadata.account_label = "Business Checking";
  jan.metadata.account_last4 = "1234";
  jan.metadata.currency = "EUR";
  jan.metadata.period_end = "2026-01-31";
  jan.metadata.page_count = 2;
  jan.metadata.filtered_noise_lines = 5;
  auto feb = statement("feb.pdf", "2026-02-01", {}, 2000, 3000);
  feb.metadata.page_count = 3;
  feb.metadata.filtered_noise_lines = 1;
  auto mar = statement("mar.pdf", "2026-03-01", {}, 3000, std::nullopt);
  mar.metadata.period_end = "2026-03-31";
  mar.metadata.page_count = 4;

  const MergeResult r = merge_statements({mar, jan, feb});
  StatementMetadata expected = jan.metadata;
  expected.file_name = "merged-3files.pdf";
  expected.period_end = "2026-03-31";
  expected.ending_balance_cents = std::nullopt;
  expected.page_count = 9;
  expected.filtered_noise_lines = 6;
  EXPECT_EQ(r.merged.metadata, expected);
  EXPECT_EQ(r.source_count, 3u);
  EXPECT_EQ(r.continuity_checks.size(), 2u);
}

// Adding 2 to a page count of UINT32_MAX stays at the maximum instead of wrapping, while the noise
// counts add normally: 7+7 = 14.
TEST(MergeStatements, PageCountsStopAtTheLargestValue) {
  auto a = statement("a.pdf", "2026-01-01");
  a.metadata.page_count = std::numeric_limits<uint32_t>::max();
  a.metadata.filtered_noise_lines = 7;
  auto b = a;
  b.metadata.file_name = "b.pdf";
  b.metadata.page_count = 2;
  const MergeResult r = merge_statements({a, b});
  EXPECT_EQ(r.merged.metadata.page_count, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(r.merged.metadata.filtered_noise_lines, 14u);
}

// The reconciliation spans both files: Jan's beginning 100000 + 50000 − 20000 = 130000, which is
// Feb's ending. The message shows the same figures in dollars.
TEST(MergeStatements, ReconcilesTheCombinedStatement) {
  const auto jan =
      statement("jan.pdf", "2026-01-01", {row("2026-01-10", 50000, "Pay", 150000)}, 100000, 150000);
  const auto feb = statement("feb.pdf", "2026-02-01", {row("2026-02-03", -20000, "Rent", 130000)},
                             150000, 130000);
  const MergeResult r = merge_statements({jan, feb});
  EXPECT_TRUE(r.all_continuous);
  EXPECT_TRUE(r.merged.warnings.empty());
  EXPECT_TRUE(r.merged.reconciliation.reconciled);
  EXPECT_EQ(r.merged.reconciliation.status_message,
            "RECONCILED \u00b7 $1,000.00 + $500.00 \u2212 $200.00 = $1,300.00 ($0.00 variance)");
}

// Statements read from PDFs: every row keeps where it was printed and its file; the balances
// come from two files, so the same place on both first pages is no one printed value; printed
// totals add up across the files that each print one, and a contradicted sum still tells.
TEST(MergeStatements, KeepsWhereEachFigureWasPrinted) {
  // Each file records both balances and its credit total at the same printed positions on page 1.
  // The merge must tell them apart by file rather than by position.
  auto sourced = [](StatementResult s, int64_t printed_credits) {
    s.metadata.beginning_balance_source = testing::printed_balance(1, 100);
    s.metadata.ending_balance_source = testing::printed_balance(1, 120);
    s.metadata.evidence =
        testing::evidence_of(true, {PrintedTotal{.kind = PrintedTotalKind::kCredits,
                                                 .value = printed_credits,
                                                 .label = "Total credits",
                                                 .source = testing::printed_at(1, 110)}});
    for (Transaction& tx : s.transactions)
      tx.source = testing::printed_at(1, 300);
    return s;
  };
  const auto jan =
      statement("jan.pdf", "2026-01-01", {row("2026-01-10", 50000, "Pay", 150000)}, 100000, 150000);
  const auto feb =
      statement("feb.pdf", "2026-02-01", {row("2026-02-03", 30000, "Pay", 180000)}, 150000, 180000);
  // The printed credit totals of the two files are summed into one: 50000 + 30000 = 80000, which
  // matches the rows' credits.
  const MergeResult r = merge_statements({sourced(jan, 50000), sourced(feb, 30000)});
  const StatementMetadata& m = r.merged.metadata;
  ASSERT_TRUE(m.beginning_balance_source && m.ending_balance_source);
  EXPECT_EQ(m.beginning_balance_source->file, "jan.pdf");
  EXPECT_EQ(m.ending_balance_source->file, "feb.pdf");
  for (const Transaction& tx : r.merged.transactions)
    EXPECT_EQ(tx.source, testing::printed_at(1, 300));
  ASSERT_TRUE(m.evidence);
  ASSERT_EQ(m.evidence->printed_totals.size(), 1u);
  EXPECT_EQ(m.evidence->printed_totals[0].value, 80000);
  EXPECT_TRUE(r.merged.reconciliation.reconciled) << r.merged.reconciliation.status_message;

  // Feb's printed total of 42500 makes the summed figure 92500, $925.00, against 80000 of row
  // credits, so the merged statement must not reconcile, and the message names the printed amount.
  const MergeResult forged = merge_statements({sourced(jan, 50000), sourced(feb, 42500)});
  EXPECT_FALSE(forged.merged.reconciliation.reconciled);
  EXPECT_NE(forged.merged.reconciliation.status_message.find("prints $925.00"), std::string::npos)
      << forged.merged.reconciliation.status_message;
}

// A single statement still gets fresh ids (the given tx-0042 and tx-0007 are replaced), the merged
// file name and no continuity checks. Its own warning is dropped, and 0 + 100 − 50 = 50
// reconciles.
TEST(MergeStatements, OneStatementIsRenumberedWithoutChecks) {
  auto only = statement("only.pdf", "2026-01-01",
                        {row("2026-01-05", 100, "a"), row("2026-01-06", -50, "b")}, 0, 50);
  only.transactions[0].id = "tx-0042";
  only.transactions[1].id = "tx-0007";
  const MergeResult r = merge_statements({only});
  EXPECT_EQ(ids(r.merged), (Strings{"tx-0001", "tx-0002"}));
  EXPECT_EQ(r.merged.metadata.file_name, "merged-1files.pdf");
  EXPECT_TRUE(r.continuity_checks.empty());
  EXPECT_TRUE(r.all_continuous);
  EXPECT_EQ(r.source_count, 1u);
  EXPECT_TRUE(r.merged.warnings.empty());
  EXPECT_TRUE(r.merged.reconciliation.reconciled);
}

// A ends at 1 and B begins at 5, so the gap warning is raised. The same row in both files adds the
// hint warning, which comes after it.
TEST(MergeStatements, WarningsComeGapFirstThenHints) {
  const MergeResult r =
      merge_statements({statement("a.pdf", "2026-01-01", {row("2026-01-05", 1, "x")}, 0, 1),
                        statement("b.pdf", "2026-02-01", {row("2026-01-05", 1, "x")}, 5, 6)});
  EXPECT_EQ(r.merged.warnings,
            (Strings{std::string(kContinuityGapWarning),
                     "1 potential overlapping duplicate transaction group(s) detected across "
                     "files."}));
}

// The statement is taken by value, so each caller gets a retyped copy and the original is left
// alone.
StatementResult of_type(StatementResult s, StatementType type) {
  s.metadata.statement_type = type;
  return s;
}

// A merge is of one account's statements. Cards merge into a card; a card among bank statements
// (or the other way round) does not stop the merge, as a gap does not, but the warning comes
// first and says the merged statement is of the earliest statement's type.
TEST(MergeStatements, StatementTypeComesFromTheEarliestAndAMixIsWarned) {
  // In every case Jan's −10000 − 5000 = −15000 and Feb's −15000 + 15000 = 0 chain and reconcile,
  // so the only possible warning is the one about a mix of types.
  constexpr auto kBank = StatementType::kBankAccount;
  constexpr auto kCard = StatementType::kCreditCard;
  const std::string as_bank =
      "Bank account and credit card statements merged together; the merged statement is read "
      "as a bank account statement, as the earliest one is.";
  const std::string as_card =
      "Bank account and credit card statements merged together; the merged statement is read "
      "as a credit card statement, as the earliest one is.";
  struct Case {
    StatementType jan;
    StatementType feb;
    StatementType merged;
    Strings warnings;
  };
  const Case cases[] = {
      {kCard, kCard, kCard, {}},
      {kBank, kBank, kBank, {}},
      {kCard, kBank, kCard, {as_card}},
      {kBank, kCard, kBank, {as_bank}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(statement_type_id(c.jan)) + "+" +
                 std::string(statement_type_id(c.feb)));
    const auto jan = of_type(statement("jan.pdf", "2026-01-01",
                                       {row("2026-01-10", -5000, "Shop", -15000)}, -10000, -15000),
                             c.jan);
    const auto feb = of_type(
        statement("feb.pdf", "2026-02-01", {row("2026-02-03", 15000, "Payment", 0)}, -15000, 0),
        c.feb);
    // Given latest first: the type is the earliest statement's, not the first given.
    const MergeResult r = merge_statements({feb, jan});
    EXPECT_EQ(r.merged.metadata.statement_type, c.merged);
    EXPECT_EQ(r.merged.warnings, c.warnings);
    EXPECT_TRUE(r.merged.reconciliation.reconciled);
  }

  // When a type mix, a gap and a repeated row all occur, the type warning comes first, then the
  // gap, then the hint count.
  const MergeResult mixed = merge_statements(
      {of_type(statement("a.pdf", "2026-01-01", {row("2026-01-05", 1, "x")}, 0, 1), kCard),
       statement("b.pdf", "2026-02-01", {row("2026-01-05", 1, "x")}, 5, 6)});
  EXPECT_EQ(mixed.merged.warnings,
            (Strings{as_card, std::string(kContinuityGapWarning),
                     "1 potential overlapping duplicate transaction group(s) detected across "
                     "files."}));
}

// Two card statements come back out of the JSON path with "card" written right after the currency
// key in the merged metadata.
TEST(MergeStatementsJson, MergedCardsStayCardsInTheJson) {
  const auto jan =
      of_type(statement("jan.pdf", "2026-01-01", {}, -100, -100), StatementType::kCreditCard);
  const auto feb =
      of_type(statement("feb.pdf", "2026-02-01", {}, -100, -100), StatementType::kCreditCard);
  const auto result = merge_statements_json("[" + write_json(jan) + "," + write_json(feb) + "]");
  ASSERT_TRUE(result) << result.error();
  EXPECT_NE(result.value().find(R"("currency":"USD","statementType":"card",)"), std::string::npos)
      << result.value();
}

// Row and balance values at the extremes must neither throw nor fail. Jan ends at kMin and Feb
// begins at kMin, so the pair is continuous. The reconciliation matches a direct call using the
// first statement's beginning and the last statement's ending.
TEST(MergeStatements, ExtremeAmountsAndBalancesWrapWithoutFailing) {
  const MergeResult r = merge_statements(
      {statement("a.pdf", "2026-01-01",
                 {row("2026-01-05", kMax, "x", kMin), row("2026-01-05", kMax, "y")}, kMax, kMin),
       statement("b.pdf", "2026-02-01", {row("2026-02-05", kMin, "z", kMax)}, kMin, kMax)});
  EXPECT_TRUE(r.all_continuous);
  EXPECT_EQ(r.merged.reconciliation, reconcile(kMax, kMax, r.merged.transactions));
}

// The credits kMax + kMax + 2 come to 2^64, which wraps to 0 and would fake a match between
// beginning 0 and ending 0. The reconciler must report the overflow instead.
TEST(MergeStatements, DepositsBeyond64BitCentsAcrossFilesAreNeverReconciled) {
  // Each file fits; together the deposits sum to 2^64 cents, which wraps to $0.00.
  const MergeResult r = merge_statements(
      {statement("a.pdf", "2026-01-01", {row("2026-01-05", kMax, "x")}, 0, kMax),
       statement("b.pdf", "2026-02-01", {row("2026-02-05", kMax, "y"), row("2026-02-06", 2, "z")},
                 kMax, 0)});
  EXPECT_FALSE(r.merged.reconciliation.reconciled);
  EXPECT_EQ(r.merged.reconciliation.status_message,
            "Amounts too large to add up exactly: the totals do not fit in 64-bit cents.");
}

// Keys are written in camelCase in a fixed declaration order, so the output can be compared byte
// for byte.
TEST(MergeJson, WritesEveryKeyInOrder) {
  const ContinuityCheck check{.from_file = "a.pdf",
                              .to_file = "b.pdf",
                              .prev_ending_cents = 5,
                              .next_beginning_cents = 7,
                              .gap_cents = 2,
                              .continuous = false};
  EXPECT_EQ(write_json(to_json(check)),
            R"({"fromFile":"a.pdf","toFile":"b.pdf","prevEndingCents":5,"nextBeginningCents":7,)"
            R"("gapCents":2,"continuous":false})");
  const DuplicateHint hint{.hash = "0226afed28b7db3d",
                           .transaction_ids = {"tx-0001", "tx-0002"},
                           .date = "2026-01-05",
                           .amount_cents = -4500,
                           .description = "AWS"};
  EXPECT_EQ(write_json(to_json(hint)),
            R"({"hash":"0226afed28b7db3d","transactionIds":["tx-0001","tx-0002"],)"
            R"("date":"2026-01-05","amountCents":-4500,"description":"AWS"})");
}

// Writing a MergeResult directly must give the same bytes as building its JSON tree first, in both
// styles. The two ASSERTs make sure the busy merge really has checks and hints to write.
TEST(MergeJson, WriterGivesTheJsonTreesBytes) {
  StatementResult feb = testing::varied_statement();
  feb.metadata.period_start = "2026-02-01";
  feb.transactions.push_back(row("2026-01-05", -4500, "aws"));
  const MergeResult busy = merge_statements(
      {statement("jan.pdf", "2026-01-01", {row("2026-01-05", -4500, "AWS")}, 0, kMin), feb});
  ASSERT_FALSE(busy.continuity_checks.empty());
  ASSERT_FALSE(busy.duplicate_hints.empty());
  for (const MergeResult& merge : {merge_statements({}), busy}) {
    for (const JsonStyle style : {JsonStyle::kCompact, JsonStyle::kPretty})
      EXPECT_EQ(write_json(merge, style), write_json(to_json(merge), style));
  }
}

// The empty merge's document is compared in full. It fixes the default metadata values, an
// unreconciled reconciliation that reports missing balances, and allContinuous true.
TEST(MergeStatementsJson, EmptyArrayGivesTheEmptyMergeDocument) {
  const auto result = merge_statements_json("[]");
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(),
            R"({"merged":{"metadata":{"fileName":"merged-empty.pdf",)"
            R"("bankProfile":"universal_adaptive","bankName":"Merged Statements",)"
            R"("accountLabel":"Checking Account","accountLast4":"0000","currency":"USD",)"
            R"("periodStart":null,"periodEnd":null,"beginningBalanceCents":null,)"
            R"("endingBalanceCents":null,"pageCount":0,"filteredNoiseLines":0},)"
            R"("transactions":[],"reconciliation":{"beginningBalanceCents":0,)"
            R"("totalCreditsCents":0,"totalDebitsCents":0,"netChangeCents":0,)"
            R"("computedEndingBalanceCents":0,"statementEndingBalanceCents":0,)"
            R"("discrepancyCents":0,"hasStatementBalances":false,"hasRunningBalance":false,)"
            R"("reconciled":false,"discrepancyRows":[],"statusMessage":"Statement beginning or )"
            "ending balance missing \u2014 enter header balances to verify reconciliation.\"},"
            R"("warnings":["No statements provided for merge."]},"sourceCount":0,)"
            R"("continuityChecks":[],"duplicateHints":[],"allContinuous":true})");
}

// The JSON input lists feb before jan. The reader must sort them exactly as merge_statements({jan,
// feb}) does.
TEST(MergeStatementsJson, ReadsStatementsAndWritesTheMerge) {
  const auto jan = statement("jan.pdf", "2026-01-01", {row("2026-01-05", -4500, "AWS")}, 0, -4500);
  const auto feb = statement("feb.pdf", "2026-02-01", {row("2026-01-05", -4500, "aws")}, -4500, 0);
  const std::string input = "[" + write_json(to_json(feb)) + "," + write_json(to_json(jan)) + "]";
  const auto result = merge_statements_json(input, JsonStyle::kPretty);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value(), write_json(to_json(merge_statements({jan, feb})), JsonStyle::kPretty));
}

// Every error starts with the same prefix, then gives the path to the fault or the parser's
// position and message.
TEST(MergeStatementsJson, RejectsWhatIsNotAStatementArray) {
  struct Case {
    std::string input;
    std::string message;
  };
  const std::string good = write_json(to_json(statement("a.pdf", "2026-01-01")));
  std::string missing_key = good;
  // The 14 characters removed are exactly "pageCount":0, so the second element lacks one required
  // key, and the path reports it as [1].metadata.pageCount.
  missing_key.replace(missing_key.find(R"("pageCount":0,)"), 14, "");
  const Case cases[] = {
      {"{}", "Invalid StatementResult[] JSON: document: expected an array, found object"},
      {"[" + good + ",1]", "Invalid StatementResult[] JSON: [1]: expected an object, found number"},
      {"[" + good + "," + missing_key + "]",
       "Invalid StatementResult[] JSON: [1].metadata.pageCount: required key is missing"},
      {"[",
       "Invalid StatementResult[] JSON: parse error at line 1, column 2: syntax error while "
       "parsing value - unexpected end of input; expected '[', '{', or a literal"},
      {R"([{"metadata":{},"metadata":{}}])",
       "Invalid StatementResult[] JSON: [0].metadata: duplicate key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto result = merge_statements_json(c.input);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.message);
  }
}

}  // namespace
}  // namespace tallyvale
