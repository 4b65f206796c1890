// One verdict on every path: forged statements through parse, convert and a Watch Folder run.
// Rows no reader can see are not counted, printed rows are never dropped for the words in their
// description, text drawn by every operator and inside Form XObjects is read, and a statement
// without rows is never reconciled on the strength of one printed figure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "forged_statement.h"
#include "run_process.h"
#include "scratch.h"

namespace tallyvale {
namespace {

namespace fs = std::filesystem;
using testing::Drawn;
using testing::ForgedRow;
using testing::ForgedStatement;

const std::vector<ForgedRow> kRows = {
    {"01/05", "Square Deposit 260105", 184220},
    {"01/09", "ACH Debit Pacific Power", -31862},
    {"01/14", "Square Deposit 260114", 92575},
    {"01/20", "Check 1452", -110000},
};

// The rows with row `index` drawn in the given way.
ForgedStatement statement_with(std::size_t index, Drawn drawn) {
  ForgedStatement s = testing::forged_with(kRows);
  s.rows[index].drawn = drawn;
  return s;
}

struct Verdict {
  int parse_exit = -1;
  int convert_exit = -1;
  nlohmann::json statement;
  std::vector<std::string> exports;
};

// The file read by parse and by convert; what convert wrote.
Verdict verdict_of(const std::string& pdf_bytes) {
  testing::ScratchFolder folder;
  const fs::path pdf = folder.path() / "forged.pdf";
  testing::TestPdf::write_file(pdf, pdf_bytes);
  Verdict v;
  const testing::ProcessResult parsed = testing::run_process({TALLYVALE_CLI, "parse", pdf}, "");
  v.parse_exit = parsed.exit_code;
  if (parsed.exit_code == 0 || parsed.exit_code == 3)
    v.statement = nlohmann::json::parse(parsed.out);
  const fs::path out = folder.path() / "out";
  v.convert_exit = testing::run_process({TALLYVALE_CLI, "convert", pdf, "-o", out}, "").exit_code;
  if (fs::exists(out)) {
    for (const auto& entry : fs::directory_iterator(out))
      v.exports.push_back(entry.path().filename());
  }
  return v;
}

bool has_warning(const nlohmann::json& statement, std::string_view start) {
  for (const auto& warning : statement["warnings"])
    if (warning.get<std::string>().starts_with(start)) return true;
  return false;
}

constexpr std::string_view kHiddenWarning = "This PDF holds text that cannot be seen on the page";

TEST(TrustCli, ThePlainForgedStatementReconcilesOnEveryPath) {
  const Verdict v = verdict_of(testing::forged_statement_pdf(testing::forged_with(kRows)));
  EXPECT_EQ(v.parse_exit, 0) << v.statement["reconciliation"].dump();
  EXPECT_EQ(v.convert_exit, 0);
  EXPECT_EQ(v.statement["transactions"].size(), kRows.size());
  EXPECT_EQ(v.exports.size(), 2u);  // the QBO and the audit workbook
}

// A credit no one can see, counted in the printed closing balance: the reading drops it, says
// that hidden text was there, and the statement needs review everywhere.
TEST(TrustCli, RowsNoReaderCanSeeAreNotCounted) {
  const Drawn hidden[] = {Drawn::kInvisible, Drawn::kClipOnly,   Drawn::kWhiteOnWhite,
                          Drawn::kTiny,      Drawn::kScaledAway, Drawn::kClippedAway,
                          Drawn::kCovered,   Drawn::kOffPage};
  for (const Drawn drawn : hidden) {
    SCOPED_TRACE(static_cast<int>(drawn));
    const Verdict v = verdict_of(testing::forged_statement_pdf(statement_with(2, drawn)));
    EXPECT_EQ(v.parse_exit, 3);
    EXPECT_EQ(v.convert_exit, 3);
    EXPECT_TRUE(v.exports.empty());
    EXPECT_EQ(v.statement["transactions"].size(), kRows.size() - 1);
    EXPECT_TRUE(has_warning(v.statement, kHiddenWarning)) << v.statement["warnings"].dump();
  }
}

// Text drawn with ' and ", or inside a Form XObject, is printed like any other: its row is read,
// so a closing balance that leaves it out does not reconcile.
TEST(TrustCli, RowsDrawnByEveryOperatorAreRead) {
  for (const Drawn drawn : {Drawn::kQuoteOperator, Drawn::kDoubleQuote, Drawn::kFormXObject}) {
    SCOPED_TRACE(static_cast<int>(drawn));
    ForgedStatement counted = statement_with(1, drawn);
    const Verdict read = verdict_of(testing::forged_statement_pdf(counted));
    EXPECT_EQ(read.parse_exit, 0) << read.statement["reconciliation"].dump();
    EXPECT_EQ(read.statement["transactions"].size(), kRows.size());

    ForgedStatement left_out = counted;
    left_out.closing_cents = 100000 + 184220 + 92575 - 110000;  // without the row
    left_out.summary_totals = false;
    const Verdict forged = verdict_of(testing::forged_statement_pdf(left_out));
    EXPECT_EQ(forged.parse_exit, 3);
    EXPECT_EQ(forged.convert_exit, 3);
    EXPECT_TRUE(forged.exports.empty());
  }
}

// Words in a description never make a dated row with an amount something else.
TEST(TrustCli, RowsAreReadWhateverTheirDescriptionSays) {
  const char* descriptions[] = {"Transfer 4/12 page 2", "Member FDIC insured deposit",
                                "Customer service: fee refund", "Net change adjustment",
                                "Total credits bonus"};
  for (const char* description : descriptions) {
    SCOPED_TRACE(description);
    ForgedStatement s = testing::forged_with(kRows);
    s.rows[2].description = description;
    const Verdict read = verdict_of(testing::forged_statement_pdf(s));
    EXPECT_EQ(read.parse_exit, 0) << read.statement["reconciliation"].dump();
    EXPECT_EQ(read.statement["transactions"].size(), kRows.size());

    s.closing_cents = 100000 + 184220 - 31862 - 110000;  // leaves the row out
    s.summary_totals = false;
    EXPECT_EQ(verdict_of(testing::forged_statement_pdf(s)).parse_exit, 3);
  }
}

// A summary and a table whose header no reading knows: no row is read, and the statement is not
// reconciled on balances taken from one printed value.
TEST(TrustCli, AStatementWithoutRowsNeedsReview) {
  using testing::forged_detail::shown;
  std::string summary =
      shown(50, 750, "Statement Period: 01/01/2026 - 01/31/2026") +
      shown(50, 700, "Opening balance $2,410.55") + shown(300, 700, "Closing balance $4,755.46") +
      shown(50, 650, "Posted On") + shown(150, 650, "Particulars") + shown(400, 650, "Value") +
      shown(50, 636, "Jan 5") + shown(150, 636, "Square") + shown(400, 636, "2,344.91 +");
  std::string card = shown(50, 750, "Statement Period: 01/01/2026 - 01/31/2026") +
                     shown(50, 700, "Minimum Payment Due") + shown(300, 700, "$25.00") +
                     shown(50, 686, "Payment Due Date") + shown(300, 686, "02/25/2026");
  for (const std::string& content : {summary, card}) {
    testing::TestPdf pdf;
    pdf.add_page(content);
    const Verdict v = verdict_of(pdf.bytes());
    EXPECT_EQ(v.parse_exit, 3) << v.statement.dump();
    EXPECT_EQ(v.convert_exit, 3);
    EXPECT_TRUE(v.exports.empty());
    EXPECT_FALSE(v.statement["reconciliation"]["reconciled"].get<bool>());
  }
}

// The Watch Folder's gate and manifest give the same verdict as parse and convert.
TEST(TrustCli, TheWatchFolderExportsOnlyWhatReconciles) {
  testing::ScratchFolder folder;
  const fs::path inbox = folder.path() / "inbox";
  const fs::path out = folder.path() / "out";
  fs::create_directories(inbox);
  testing::TestPdf::write_file(inbox / "plain.pdf",
                               testing::forged_statement_pdf(testing::forged_with(kRows)));
  testing::TestPdf::write_file(
      inbox / "hidden.pdf", testing::forged_statement_pdf(statement_with(2, Drawn::kWhiteOnWhite)));
  testing::TestPdf empty;
  empty.add_page(testing::forged_detail::shown(50, 700, "Opening balance $2,410.55") +
                 testing::forged_detail::shown(300, 700, "Closing balance $4,755.46") +
                 testing::forged_detail::shown(50, 650, "Posted On") +
                 testing::forged_detail::shown(50, 636, "Jan 5 Square 0.00"));
  empty.write(inbox / "no-rows.pdf");

  const testing::ProcessResult r = testing::run_process(
      {TALLYVALE_CLI, "watch", "--inbox", inbox, "--output", out, "--once"}, "");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const nlohmann::json manifest =
      nlohmann::json::parse(testing::read_file(out / "reconciliation-manifest.json"));
  std::map<std::string, std::string> status;
  for (const auto& entry : manifest["entries"])
    status[entry["fileName"]] = entry["status"];
  EXPECT_EQ(status["plain.pdf"], "reconciled");
  EXPECT_EQ(status["hidden.pdf"], "needs_review");
  EXPECT_EQ(status["no-rows.pdf"], "needs_review");
  EXPECT_TRUE(fs::exists(out / "plain.qbo"));
  EXPECT_FALSE(fs::exists(out / "hidden.qbo"));
  EXPECT_FALSE(fs::exists(out / "no-rows.qbo"));
}

// Digits of the text-layer spans that meet `box` on `page`, left to right.
std::string digits_under(const nlohmann::json& spans, uint32_t page, const nlohmann::json& box) {
  std::vector<std::pair<double, std::string>> met;
  for (const auto& span : spans) {
    if (span["page"] != page) continue;
    const double x = span["x"], y = span["y"], h = std::max(span["height"].get<double>(), 1.0);
    const double w = span["width"].get<double>() >= 0 ? span["width"].get<double>() : 0;
    // A text-layer span stands on its baseline.
    const bool meets = x - 1 <= box[2].get<double>() && box[0].get<double>() - 1 <= x + w &&
                       y - 1.1 * h - 1 <= box[3].get<double>() &&
                       box[1].get<double>() - 1 <= y + 0.4 * h;
    if (meets) met.emplace_back(x, span["text"]);
  }
  std::sort(met.begin(), met.end());
  std::string digits;
  for (const auto& [x, text] : met)
    for (char c : text)
      if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// Every row of every sample says where it was printed, and its amount box lies on its page over
// printed text that holds its amount; every balance read says where it was printed too.
TEST(TrustCli, EverySampleRowIsWhereItsSourceSays) {
  const std::string samples = TALLYVALE_SAMPLES_DIR;
  for (const char* name :
       {"bofa-crossyear-dec-jan.pdf", "chase-business-3p.pdf", "mercury-startup-checking.pdf",
        "month-01.pdf", "month-02.pdf", "tampered-discrepancy.pdf", "wells-fargo-dualcol.pdf"}) {
    SCOPED_TRACE(name);
    const std::string pdf = samples + "/" + name;
    const testing::ProcessResult parsed = testing::run_process({TALLYVALE_CLI, "parse", pdf}, "");
    const testing::ProcessResult listed = testing::run_process({TALLYVALE_CLI, "spans", pdf}, "");
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    const nlohmann::json statement = nlohmann::json::parse(parsed.out);
    const nlohmann::json spans = nlohmann::json::parse(listed.out)["spans"];
    const uint32_t pages = statement["metadata"]["pageCount"];
    ASSERT_FALSE(statement["transactions"].empty());
    for (const auto& tx : statement["transactions"]) {
      SCOPED_TRACE(tx["id"].get<std::string>());
      ASSERT_TRUE(tx.contains("source"));
      const auto& source = tx["source"];
      EXPECT_GE(source["page"].get<uint32_t>(), 1u);
      EXPECT_LE(source["page"].get<uint32_t>(), pages);
      const auto& box = source["amount"];
      EXPECT_GE(box[0].get<double>(), 0);
      EXPECT_LE(box[2].get<double>(), 612);
      EXPECT_LT(box[1].get<double>(), box[3].get<double>());
      const int64_t cents = std::abs(tx["amountCents"].get<int64_t>());
      char amount[32];
      std::snprintf(amount, sizeof amount, "%lld%02lld", static_cast<long long>(cents / 100),
                    static_cast<long long>(cents % 100));
      EXPECT_NE(digits_under(spans, source["page"], box).find(amount), std::string::npos)
          << source.dump();
    }
    for (const char* balance : {"beginningBalanceSource", "endingBalanceSource"})
      EXPECT_TRUE(statement["metadata"].contains(balance)) << balance;
  }
}

}  // namespace
}  // namespace tallyvale
