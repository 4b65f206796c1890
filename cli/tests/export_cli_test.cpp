// tallyvale-cli export: bytes on standard output or a file replaced whole, and its receipt.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "tallyvale/sha256.h"

namespace tallyvale {
namespace {

namespace fs = std::filesystem;
using testing::ProcessResult;

const std::string kStatement = TALLYVALE_CLI_TEST_DATA "/export-statement.json";

using testing::cli;

// Binary mode and stream iterators keep every byte, so the xlsx and the csv with its byte order
// mark compare exactly.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A fresh folder per test, removed afterwards.
class ExportCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the XXXXXX in place and creates the folder, so each run gets its own; the
    // ASSERT ends the test if it cannot.
    std::string name = (fs::temp_directory_path() / "tallyvale-export-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Everything in the folder, so a left-over temporary file shows.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    // Sorted, so the listing compares against a fixed vector whatever order the directory yields.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

// Each format is exported from a file argument and from standard input, and the bytes must match;
// with -o the receipt on standard output describes the very bytes written.
TEST_F(ExportCli, SameStatementGivesIdenticalBytesAndTheReceiptDescribesThem) {
  struct Case {
    std::string format;
    std::string id;
    std::string filename;
    std::string start;
  };
  // Format names are trimmed and lowercased, so "IIF" gives iif and " Xero_CSV " gives xero_csv;
  // the csv literal is split because D would otherwise continue the \xBF escape.
  const Case cases[] = {
      {"qbo", "qbo", "Chase-Jan-2026-Statement.qbo", "<?xml"},
      {"IIF", "iif", "Chase-Jan-2026-Statement.iif", "!TRNS\t"},
      {"csv", "csv", "Chase-Jan-2026-Statement.csv",
       "\xEF\xBB\xBF"
       "Date,"},
      {" Xero_CSV ", "xero_csv", "Chase-Jan-2026-Statement-xero.csv", "*Date,"},
      {"xlsx", "xlsx", "Chase-Jan-2026-Statement-audit.xlsx", "PK\x03\x04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const ProcessResult first = cli({"export", kStatement, "--format", c.format});
    const ProcessResult second = cli({"export", "--format", c.format}, read_file(kStatement));
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(first.out.rfind(c.start, 0), 0u);
    EXPECT_EQ(first.out, second.out);

    const fs::path target = folder_ / ("out-" + c.id);
    const ProcessResult saved = cli({"export", kStatement, "--format", c.format, "-o", target});
    ASSERT_EQ(saved.exit_code, 0) << saved.err;
    EXPECT_EQ(read_file(target), first.out);
    // Read as ordered_json, so the receipt's key order is part of the comparison as well as its
    // values.
    const nlohmann::ordered_json receipt = nlohmann::ordered_json::parse(saved.out);
    const nlohmann::ordered_json expected = {
        {"format", c.id},
        {"outputPath", target.string()},
        {"filename", c.filename},
        {"byteSize", first.out.size()},
        {"sha256", to_hex(sha256(first.out))},
        {"exportedCount", 8},
        {"totalCount", 8},
    };
    EXPECT_EQ(receipt, expected);
  }
}

// Every case must fail with empty standard output, and after all of them the folder must still be
// empty.
TEST_F(ExportCli, FailuresNameTheCauseAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int exit_code;
    std::string err;
  };
  const std::string missing_folder = (folder_ / "missing" / "x.qbo").string();
  // " PDF " is trimmed and lowercased before it is rejected, so the message names 'pdf'; /dev/full
  // gives "No space left on device", so a failure while writing is reported as a missing folder
  // is.
  const Case cases[] = {
      {{"export", kStatement, "--format", " PDF ", "-o", (folder_ / "x").string()},
       "",
       1,
       "Unsupported export format 'pdf'\n"},
      {{"export", "--format", "qbo"},
       "{}",
       1,
       "Invalid StatementResult JSON: metadata: required key is missing\n"},
      // The statement is checked before the format.
      {{"export", "--format", "pdf"}, "[]", 1, "Invalid StatementResult JSON: "},
      {{"export", kStatement, "--format", "qbo", "-o", missing_folder},
       "",
       1,
       "Failed to save export to '" + missing_folder + "': No such file or directory\n"},
      {{"export", kStatement, "--format", "qbo", "-o", "/dev/full"},
       "",
       1,
       "Failed to save export to '/dev/full': No space left on device\n"},
      {{"export", kStatement}, "", 2, "tallyvale-cli: option --format is required"},
      {{"export", kStatement, "--format", "qbo", "-o"},
       "",
       2,
       "tallyvale-cli: option -o needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const ProcessResult r = cli(c.args, c.input);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  }
  EXPECT_TRUE(listing().empty());
}

// The earlier file is 100000 bytes, longer than the export, so a write that did not truncate would
// leave its tail; its 0640 mode must survive and no temporary file may remain.
TEST_F(ExportCli, ReplacesAnEarlierFileWholeAndKeepsItsMode) {
  const fs::path target = folder_ / "statement.iif";
  write_file(target, std::string(100000, 'x'));  // longer than the export
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const ProcessResult r = cli({"export", kStatement, "--format", "iif", "-o", target});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_file(target), cli({"export", kStatement, "--format", "iif"}).out);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
  EXPECT_EQ(listing(), std::vector<std::string>{"statement.iif"});
}

// Writing through a link updates the file it points to and leaves the link itself in place, with
// nothing else added to the folder.
TEST_F(ExportCli, ALinkStaysALinkToTheReplacedFile) {
  const fs::path real = folder_ / "real.csv";
  const fs::path link = folder_ / "link.csv";
  write_file(real, "old");
  fs::create_symlink(real, link);
  const ProcessResult r = cli({"export", kStatement, "--format", "csv", "-o", link});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(real), cli({"export", kStatement, "--format", "csv"}).out);
  EXPECT_EQ(listing(), (std::vector<std::string>{"link.csv", "real.csv"}));
}

// A directory under the target name makes the replace fail with "Is a directory"; its contents
// stay untouched and no temporary file is left beside it.
TEST_F(ExportCli, AFailedReplaceLeavesNoTemporaryFile) {
  const fs::path target = folder_ / "taken";
  fs::create_directory(target);
  write_file(target / "keep", "earlier");
  const ProcessResult r = cli({"export", kStatement, "--format", "xlsx", "-o", target});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "Failed to save export to '" + target.string() + "': Is a directory\n");
  EXPECT_EQ(listing(), std::vector<std::string>{"taken"});
  EXPECT_EQ(read_file(target / "keep"), "earlier");
}

}  // namespace
}  // namespace tallyvale
