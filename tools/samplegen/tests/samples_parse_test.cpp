// The bundled samples read through the real chain, text layer (or OCR) into the parser, give
// the statements they were made to show: profile, rows, balances, reconciliation.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tallyvale/acquire.h"
#include "tallyvale/merge.h"
#include "tallyvale/ocr_spans.h"
#include "tallyvale/parse.h"
#include "tallyvale/vector_spans.h"

namespace tallyvale {
namespace {

// Folder of the bundled samples, fixed at build time through the TALLYVALE_SAMPLES_DIR definition.
const std::string kSamplesDir = TALLYVALE_SAMPLES_DIR;

// One sample's expected parse, checked field by field by expect_statement.
struct Expected {
  std::string file;
  BankProfile profile;
  std::string account_label;
  std::string account_last4;
  std::string period_start;
  std::string period_end;
  uint32_t pages;
  size_t transactions;
  int64_t beginning_cents;
  int64_t ending_cents;
  bool has_running_balance;
  bool reconciled;
  int64_t discrepancy_cents;
  std::optional<uint64_t> first_mismatch_row;  // rowIndex of the first RowDiscrepancy
};

// Acquires spans from the sample's path and parses them under its file name. On failure it records
// a non-fatal failure and returns a default StatementResult, so the caller's checks fail without
// touching a missing value. `extraction` is assigned only on success, for the caller to check the
// engine and OCR use.
StatementResult parse_sample(const std::string& file, SpanExtraction& extraction) {
  Result<SpanExtraction> acquired = acquire_statement_spans(kSamplesDir + "/" + file, false, {});
  EXPECT_TRUE(acquired.ok()) << (acquired.ok() ? "" : acquired.error());
  if (!acquired.ok()) return {};
  extraction = acquired.value();
  return parse_statement(extraction.spans, file);
}

void expect_statement(const StatementResult& statement, const Expected& expected) {
  const StatementMetadata& metadata = statement.metadata;
  EXPECT_EQ(metadata.bank_profile, expected.profile);
  EXPECT_EQ(metadata.account_label, expected.account_label);
  EXPECT_EQ(metadata.account_last4, expected.account_last4);
  EXPECT_EQ(metadata.period_start, expected.period_start);
  EXPECT_EQ(metadata.period_end, expected.period_end);
  EXPECT_EQ(metadata.page_count, expected.pages);
  EXPECT_EQ(statement.transactions.size(), expected.transactions);
  EXPECT_EQ(metadata.beginning_balance_cents, expected.beginning_cents);
  EXPECT_EQ(metadata.ending_balance_cents, expected.ending_cents);
  const ReconciliationSummary& summary = statement.reconciliation;
  EXPECT_EQ(summary.has_running_balance, expected.has_running_balance);
  EXPECT_EQ(summary.reconciled, expected.reconciled) << summary.status_message;
  EXPECT_EQ(summary.discrepancy_cents, expected.discrepancy_cents);
  // The ASSERT stops expect_statement before front() when no row was reported; it returns only
  // from this helper, and the test goes on.
  if (expected.first_mismatch_row) {
    ASSERT_FALSE(summary.discrepancy_rows.empty());
    EXPECT_EQ(summary.discrepancy_rows.front().row_index, *expected.first_mismatch_row);
  } else {
    EXPECT_TRUE(summary.discrepancy_rows.empty());
  }
  // Every sample must parse without a single warning.
  EXPECT_TRUE(statement.warnings.empty());
  // Page furniture never leaks into a description through the continuation rule.
  for (const Transaction& transaction : statement.transactions) {
    // A description containing any of these strings anywhere fails, with the transaction id in the
    // message.
    for (const char* furniture : {"Page ", "Member FDIC", "Account Number", "Account number"}) {
      EXPECT_EQ(transaction.description.find(furniture), std::string::npos)
          << transaction.id << ": " << transaction.description;
    }
  }
}

TEST(Samples, TextSamplesParseAsTheyWereMade) {
  // The tampered sample is the only one expected unreconciled, with a 4250-cent discrepancy first
  // showing at row index 6. month-02's beginning balance of 1153338 equals month-01's ending
  // balance, which MonthsAreContinuous relies on.
  const std::vector<Expected> cases = {
      {"chase-business-3p.pdf", BankProfile::kChase, "Business Checking", "2915", "2026-11-01",
       "2026-11-30", 3, 44, 2491840, 1327526, false, true, 0, std::nullopt},
      {"tampered-discrepancy.pdf", BankProfile::kChase, "Business Checking", "8177", "2026-09-01",
       "2026-09-30", 1, 15, 621540, 1188465, true, false, 4250, 6},
      {"bofa-crossyear-dec-jan.pdf", BankProfile::kBankOfAmerica, "Business Checking", "6619",
       "2026-12-12", "2027-01-11", 2, 19, 1488021, 1578462, false, true, 0, std::nullopt},
      {"wells-fargo-dualcol.pdf", BankProfile::kWellsFargo, "Business Checking", "2871",
       "2026-10-01", "2026-10-31", 2, 21, 1240619, 2294745, true, true, 0, std::nullopt},
      {"mercury-startup-checking.pdf", BankProfile::kMercury, "Operating Checking", "4821",
       "2026-08-01", "2026-08-31", 2, 32, 18244017, 21251832, false, true, 0, std::nullopt},
      {"month-01.pdf", BankProfile::kUniversalAdaptive, "Business Checking", "7305", "2026-01-01",
       "2026-01-31", 1, 14, 921844, 1153338, true, true, 0, std::nullopt},
      {"month-02.pdf", BankProfile::kUniversalAdaptive, "Business Checking", "7305", "2026-02-01",
       "2026-02-28", 1, 13, 1153338, 1180118, true, true, 0, std::nullopt},
  };
  for (const Expected& expected : cases) {
    SCOPED_TRACE(expected.file);
    SpanExtraction extraction;
    const StatementResult statement = parse_sample(expected.file, extraction);
    // Each text sample must be read from its text layer by the vector engine, with no OCR.
    EXPECT_EQ(extraction.engine, kVectorEngine);
    EXPECT_FALSE(extraction.used_ocr);
    expect_statement(statement, expected);
  }
}

// Details each sample exists to show, beyond its totals.
TEST(Samples, ChaseSectionsGiveDirectionsAndCheckNumbers) {
  SpanExtraction extraction;
  const StatementResult statement = parse_sample("chase-business-3p.pdf", extraction);
  ASSERT_EQ(statement.transactions.size(), 44u);
  size_t deposits = 0;
  size_t checks = 0;
  // Deposit rows are counted by section name and must be positive; every row in any other section
  // must be negative.
  for (const Transaction& transaction : statement.transactions) {
    if (transaction.section == "DEPOSITS AND ADDITIONS") {
      ++deposits;
      EXPECT_GT(transaction.amount_cents, 0) << transaction.id;
    } else {
      EXPECT_LT(transaction.amount_cents, 0) << transaction.id;
    }
    if (transaction.section == "CHECKS PAID") ++checks;
  }
  EXPECT_EQ(deposits, 12u);
  EXPECT_EQ(checks, 6u);
  EXPECT_GT(statement.metadata.filtered_noise_lines, 0u);
  // With the 12 deposits at indices 0 to 11, index 12 is expected to be the first check, numbered
  // 1187.
  const Transaction& first_check = statement.transactions[12];
  EXPECT_EQ(first_check.check_number, "1187");
  // A check row whose description is exactly "Check Paid".
  const Transaction& counter_check = statement.transactions[16];
  EXPECT_EQ(counter_check.description, "Check Paid");
  // A wrapped ACH description keeps its later lines.
  const Transaction& square = statement.transactions[1];
  EXPECT_NE(square.description.find("Ind Name:Juniper & Rye Catering"), std::string::npos);
  EXPECT_EQ(square.reference, "9424300002");  // "Orig ID:" is the first marker
}

TEST(Samples, TamperedRowSevenIsPinpointed) {
  SpanExtraction extraction;
  const StatementResult statement = parse_sample("tampered-discrepancy.pdf", extraction);
  const ReconciliationSummary& summary = statement.reconciliation;
  // Exactly one mismatched row is reported, at index 6, the seventh row of the test's name. Its
  // delta of -4250 accounts for the 4250-cent discrepancy in the case table.
  ASSERT_EQ(summary.discrepancy_rows.size(), 1u);
  EXPECT_EQ(summary.discrepancy_rows[0].row_index, 6u);
  EXPECT_EQ(summary.discrepancy_rows[0].delta_cents, -4250);
  // The status message is compared byte for byte, separator included.
  EXPECT_EQ(summary.status_message,
            "DISCREPANCY $42.50 \xC2\xB7 1 mismatched running-balance row(s) pinpointed for "
            "review.");
}

TEST(Samples, BankOfAmericaInfersTheYearPerRowAndJoinsMerchantLines) {
  SpanExtraction extraction;
  const StatementResult statement = parse_sample("bofa-crossyear-dec-jan.pdf", extraction);
  ASSERT_EQ(statement.transactions.size(), 19u);
  struct Case {
    size_t index;
    std::string date;
    std::string description_end;
  };
  // Rows are not in date order: index 4 falls on January 4 and index 6 on December 15. Each row's
  // year must therefore follow from its month within the December to January period, not from its
  // position.
  const std::vector<Case> cases = {
      {0, "2026-12-14", "DEPOSIT *MOBILE CO"},
      {4, "2027-01-04", "SNDR BK:FIRST INTERSTATE BANK"},
      {6, "2026-12-15", "XXXX XXXX XXXX 4402 WHOLESALE ORDER 1181-20"},
      {11, "2027-01-05", "24692167003100256633019 CKCD 5251 XXXXXXXXXXXX4402"},
      {18, "2027-01-11", "Monthly Fee Business Advantage Fundamentals"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const Transaction& transaction = statement.transactions[c.index];
    EXPECT_EQ(transaction.date, c.date);
    EXPECT_TRUE(transaction.description.ends_with(c.description_end)) << transaction.description;
  }
}

TEST(Samples, WellsFargoColumnsDecideTheSign) {
  SpanExtraction extraction;
  const StatementResult statement = parse_sample("wells-fargo-dualcol.pdf", extraction);
  ASSERT_EQ(statement.transactions.size(), 21u);
  struct Case {
    size_t index;
    int64_t amount_cents;
    std::optional<int64_t> running_balance_cents;
  };
  // A balance appears only on a day's last row: row 0 has none because more rows follow that day,
  // and row 20 carries the ending balance of 2294745.
  const std::vector<Case> cases = {
      {0, 300000, std::nullopt},  // deposit, more rows that day
      {1, -18640, 1521979},       // withdrawal, the day's balance
      {6, 1250000, 3008931},      // a wire in the deposits column
      {20, -1000, 2294745},       // the last row carries the ending balance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(statement.transactions[c.index].amount_cents, c.amount_cents);
    EXPECT_EQ(statement.transactions[c.index].running_balance_cents, c.running_balance_cents);
  }
}

TEST(Samples, MonthsAreContinuous) {
  SpanExtraction extraction;
  const StatementResult january = parse_sample("month-01.pdf", extraction);
  // The same extraction object is reused; only the parsed statements matter here.
  const StatementResult february = parse_sample("month-02.pdf", extraction);
  ASSERT_TRUE(january.metadata.ending_balance_cents.has_value());
  EXPECT_EQ(january.metadata.ending_balance_cents, february.metadata.beginning_balance_cents);

  // Given in reverse, the merge still puts January first and finds the months continuous.
  const MergeResult merge = merge_statements({february, january});
  // The 14 January and 13 February rows make the 27 merged transactions. The single continuity
  // check runs from month-01.pdf, which shows the reversed input was reordered.
  EXPECT_TRUE(merge.all_continuous);
  ASSERT_EQ(merge.continuity_checks.size(), 1u);
  EXPECT_EQ(merge.continuity_checks[0].from_file, "month-01.pdf");
  EXPECT_EQ(merge.continuity_checks[0].gap_cents, 0);
  EXPECT_TRUE(merge.duplicate_hints.empty());
  EXPECT_EQ(merge.merged.transactions.size(), 27u);
  EXPECT_TRUE(merge.merged.reconciliation.reconciled) << merge.merged.reconciliation.status_message;
}

// Needs pdftoppm and tesseract, as the desktop's self-test does.
TEST(Samples, ScannedSampleReconcilesThroughOcr) {
  const std::string path = kSamplesDir + "/scanned-chase-image.pdf";
  Result<SpanExtraction> vector = extract_vector_spans(path);
  ASSERT_TRUE(vector.ok()) << vector.error();
  // The scanned sample has no text layer, so every row must come from OCR.
  EXPECT_TRUE(vector.value().spans.empty());

  SpanExtraction extraction;
  const StatementResult statement = parse_sample("scanned-chase-image.pdf", extraction);
  EXPECT_EQ(extraction.engine, kOcrEngine);
  EXPECT_TRUE(extraction.used_ocr);
  expect_statement(statement, Expected{"scanned-chase-image.pdf", BankProfile::kChase,
                                       "Business Checking", "8302", "2026-10-01", "2026-10-31", 1,
                                       10, 821450, 242420, false, true, 0, std::nullopt});
  // Every date and amount is read exactly, not just a sum that happens to agree.
  const std::vector<std::pair<std::string, int64_t>> rows = {
      {"2026-10-02", 342000},  {"2026-10-09", 218640},  {"2026-10-16", 297500},
      {"2026-10-23", 164025},  {"2026-10-12", -245000}, {"2026-10-05", -531872},
      {"2026-10-07", -120466}, {"2026-10-14", -21985},  {"2026-10-19", -531872},
      {"2026-10-28", -150000},
  };
  // The rows also reconcile: 821450 plus deposits of 1022165 minus withdrawals of 1601195 gives
  // the ending 242420. Deposits are listed before withdrawals, so the dates are not in order.
  ASSERT_EQ(statement.transactions.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(statement.transactions[i].date, rows[i].first);
    EXPECT_EQ(statement.transactions[i].amount_cents, rows[i].second);
  }
  // Index 4, the first withdrawal, must carry check number 3057.
  EXPECT_EQ(statement.transactions[4].check_number, "3057");
}

}  // namespace
}  // namespace tallyvale
