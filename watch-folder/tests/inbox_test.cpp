/*
 * Tests the inbox helpers: has_pdf_extension judges a name by its final extension alone,
 * list_inbox_pdfs gives the batch list, and scan_inbox gives a snapshot keyed by name that holds
 * size and time for spotting changes. Both listing tests use fill_inbox, which plants dot names,
 * mixed-case extensions, a folder and two links, so each expectation shows what the function
 * leaves out. The batch list skips the dot name while the snapshot keeps it, and neither takes
 * links or folders.
 */
#include "tallyvale/inbox.h"

#include <gtest/gtest.h>

#include <fstream>

#include "scratch.h"

namespace tallyvale {
namespace {

using testing::ScratchFolder;

// Only a final ".pdf" counts, compared without regard to case. "pdf" alone has no dot, "a.pdf.bak"
// ends in another extension, and a non-ASCII byte sequence inside the extension does not match.
TEST(Inbox, PdfExtensionIsThreeLettersInAnyCase) {
  struct Case {
    const char* name;
    bool pdf;
  };
  const Case cases[] = {
      {"a.pdf", true},
      {"Statement.PDF", true},
      {"x.Pdf", true},
      {".hidden.pdf", true},
      {"scan.pdfx", false},
      {"notes.txt", false},
      {"pdf", false},
      {"a.pd", false},
      {"a.pdf.bak", false},
      {"a.", false},
      {"a.p\xC3\xB6"
       "f",
       false},
  };
  for (const Case& c : cases) {
    // Names the failing case, since the loop would otherwise report only the shared EXPECT line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(has_pdf_extension(c.name), c.pdf);
  }
}

// An inbox with every kind of entry the listing must tell apart.
void fill_inbox(const ScratchFolder& inbox) {
  for (const char* name :
       {"c.pdf", "a.pdf", "B.pdf", "Statement.PDF", ".hidden.pdf", "notes.txt", "scan.pdfx"}) {
    // Each file holds its own name as content, so "a.pdf" is 5 bytes long, which the snapshot test
    // checks.
    std::ofstream(inbox / name) << name;
  }
  // A folder with a .pdf name must be left out because it is not a regular file.
  inbox.folder("x.pdf");
  // link.pdf points inside the inbox and outside.pdf points outside it. Both must be left out,
  // even though the first one's target is itself listed.
  std::filesystem::create_symlink(inbox / "a.pdf", inbox / "link.pdf");
  std::filesystem::create_symlink("/etc/hostname", inbox / "outside.pdf");
}

TEST(Inbox, BatchListingTakesRegularPdfsInByteOrder) {
  ScratchFolder inbox;
  fill_inbox(inbox);
  const Result<std::vector<std::filesystem::path>> listed = list_inbox_pdfs(inbox.path());
  ASSERT_TRUE(listed) << listed.error();
  std::vector<std::string> names;
  for (const auto& path : listed.value())
    names.push_back(path.filename().string());
  // Byte order puts uppercase before lowercase, so "B.pdf" and "Statement.PDF" come before
  // "a.pdf". ".hidden.pdf" is absent from the batch list.
  EXPECT_EQ(names, (std::vector<std::string>{"B.pdf", "Statement.PDF", "a.pdf", "c.pdf"}));
}

TEST(Inbox, BatchListingOfAMissingFolderFails) {
  ScratchFolder folder;
  const Result<std::vector<std::filesystem::path>> listed = list_inbox_pdfs(folder / "missing");
  ASSERT_FALSE(listed);
  // The error is the system's bare text for the missing folder, with no path prefix added.
  EXPECT_EQ(listed.error(), "No such file or directory");
}

TEST(Inbox, SnapshotCountsDotNamesButNoLinksOrFolders) {
  ScratchFolder inbox;
  fill_inbox(inbox);
  const InboxSnapshot snapshot = scan_inbox(inbox.path());
  std::vector<std::string> names;
  // The expected names are in byte order, so iterating the snapshot must give its keys sorted.
  for (const auto& [name, size_and_time] : snapshot)
    names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{".hidden.pdf", "B.pdf", "Statement.PDF", "a.pdf", "c.pdf"}));
  // The first field is the size: 5 bytes, the length of the name written by fill_inbox. The time
  // is only required to be nonzero.
  EXPECT_EQ(snapshot.at("a.pdf").first, 5u);
  EXPECT_GT(snapshot.at("a.pdf").second, 0u);
  // A missing folder gives an empty snapshot, not the error that list_inbox_pdfs returns.
  EXPECT_TRUE(scan_inbox(inbox / "missing").empty());
}

TEST(Inbox, SnapshotSeesSizeAndSecondChangesOnly) {
  ScratchFolder inbox;
  const auto file = inbox / "a.pdf";
  std::ofstream(file) << "12345";
  const auto when = std::filesystem::last_write_time(file);
  const InboxSnapshot before = scan_inbox(inbox.path());

  // The rewrite keeps the size at 5, so only the time can set the two snapshots apart.
  std::ofstream(file) << "54321";  // same size
  std::filesystem::last_write_time(file, when + std::chrono::milliseconds(1));
  const InboxSnapshot same_second = scan_inbox(inbox.path());
  std::filesystem::last_write_time(file, when + std::chrono::seconds(1));
  const InboxSnapshot next_second = scan_inbox(inbox.path());

  // Within the second the change is invisible unless the write crossed a second boundary.
  if (std::chrono::floor<std::chrono::seconds>(when) ==
      std::chrono::floor<std::chrono::seconds>(when + std::chrono::milliseconds(1))) {
    // This is checked only when the 1 ms shift stays inside one whole second. For example, x.400 s
    // moved to x.401 s floors to the same second, so the snapshot must not change.
    EXPECT_EQ(same_second, before);
  }
  // A shift of a full second always changes the floored time, so the snapshots must differ.
  EXPECT_NE(next_second, before);
}

}  // namespace
}  // namespace tallyvale
