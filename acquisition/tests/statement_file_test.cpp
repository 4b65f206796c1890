/*
 * Tests `read_statement_file`. A regular file is returned whole. A symbolic link is followed only
 * under `StatementLinks::kFollow`. Every other kind of path is refused before its content is read.
 * Each error reads "Failed to load PDF '<path>': <reason>": the system's own message for a missing
 * file or a folder, and fixed wording for a non-regular file, a link and a size over the limit.
 */
#include "tallyvale/statement_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "scratch.h"
#include "test_pdf.h"

namespace tallyvale {
namespace {

namespace fs = std::filesystem;

using testing::ScratchFolder;
using testing::TestPdf;

TEST(ReadStatementFile, ReadsARegularFileWholeAndALinkTheUserNamed) {
  const ScratchFolder scratch;
  const fs::path file = scratch / "statement.pdf";
  // Over 200,000 bytes with a NUL near the end, so a read that stopped at a NUL or at one buffer's
  // worth would fail the comparison.
  const std::string content = std::string("%PDF-1.4\n") + std::string(200000, 'x') + '\0' + "end";
  TestPdf::write_file(file, content);
  fs::create_symlink(file, scratch / "link.pdf");

  // `kRefuse` only concerns links, so a plain file still reads under it.
  const Result<std::string> read = read_statement_file(file.string(), StatementLinks::kRefuse);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value(), content);
  const Result<std::string> through_link =
      read_statement_file((scratch / "link.pdf").string(), StatementLinks::kFollow);
  ASSERT_TRUE(through_link) << through_link.error();
  EXPECT_EQ(through_link.value(), content);
}

// Each refusal comes at once: a pipe without a writer would otherwise block the reader forever,
// and a link found in a folder could lead outside it.
TEST(ReadStatementFile, RefusesAnythingButARegularFileAtOnce) {
  struct Case {
    std::string name;
    std::function<fs::path(const ScratchFolder&)> arrange;
    StatementLinks links;
    std::string reason;
  };
  // Each case builds its path inside a fresh folder and names the link handling and the reason
  // expected after the common prefix.
  const Case cases[] = {
      {"missing", [](const ScratchFolder& s) { return s / "missing.pdf"; }, StatementLinks::kFollow,
       "No such file or directory"},
      {"folder", [](const ScratchFolder& s) { return s.folder("folder.pdf"); },
       StatementLinks::kFollow, "Is a directory"},
      {"pipe",
       [](const ScratchFolder& s) {
         ::mkfifo((s / "y.pdf").c_str(), 0600);
         // The FIFO has no writer, so an open or read that waited on it would hang the test rather
         // than fail it.
         return s / "y.pdf";
       },
       StatementLinks::kFollow, "not a regular file"},
      {"link to a pipe",
       [](const ScratchFolder& s) {
         ::mkfifo((s / "y.pdf").c_str(), 0600);
         // The link resolves to a FIFO, so following it must still end in the regular-file
         // refusal.
         fs::create_symlink(s / "y.pdf", s / "link.pdf");
         return s / "link.pdf";
       },
       StatementLinks::kFollow, "not a regular file"},
      {"device", [](const ScratchFolder&) { return fs::path("/dev/zero"); },
       StatementLinks::kFollow, "not a regular file"},
      {"link in a folder",
       [](const ScratchFolder& s) {
         TestPdf::write_file(s / "outside.pdf", "%PDF-1.4\n");
         fs::create_symlink(s / "outside.pdf", s / "link.pdf");
         return s / "link.pdf";
       },
       StatementLinks::kRefuse, "the file is a symbolic link"},
      {"dangling link in a folder",
       [](const ScratchFolder& s) {
         // The link points at nothing. It is still refused as a link rather than reported as
         // missing, so the link check comes before anything that follows it.
         fs::create_symlink(s / "gone.pdf", s / "link.pdf");
         return s / "link.pdf";
       },
       StatementLinks::kRefuse, "the file is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case, since several cases reuse the names y.pdf and link.pdf.
    const ScratchFolder scratch;
    const std::string path = c.arrange(scratch).string();
    const Result<std::string> read = read_statement_file(path, c.links);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "Failed to load PDF '" + path + "': " + c.reason);
  }
}

TEST(ReadStatementFile, RefusesAFileBeyond1GiBBeforeReadingIt) {
  const ScratchFolder scratch;
  const fs::path big = scratch / "big.pdf";
  TestPdf::write_file(big, "%PDF-1.4\n");
  // Sparse: no disk is used, and nothing is read if the size is checked first.
  fs::resize_file(big, kMaxStatementFileBytes + 1);
  const Result<std::string> read = read_statement_file(big.string(), StatementLinks::kRefuse);
  ASSERT_FALSE(read);
  // Only the size was checked: reading the sparse file would have had to fill it with zeros.
  EXPECT_EQ(read.error(),
            "Failed to load PDF '" + big.string() + "': the file is larger than 1 GiB");
}

}  // namespace
}  // namespace tallyvale
