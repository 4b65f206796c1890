/*
 * Tests replace_file, which puts a whole new content under a path and reports success or a system
 * error text through a Result<bool>. Each case checks the content afterwards, that no temporary
 * sibling is left in the folder, and the mode the file ends with. An override of the process-wide
 * umask counts every call, so the mode test can show the writer finds a new file's mode without
 * touching the shared mask. The failure cases check the error text and that the old content
 * survives whole. The link cases contrast a caller-given name, whose link is followed, with
 * TargetName::kGenerated, where a link or pipe under the name is replaced itself.
 */
#include "tallyvale/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <optional>

#include "scratch.h"
#include "watch_test_support.h"

// Every umask call in this test program lands here: the process-wide mask is shared by all
// threads, so the writer must never set it, not even for a moment.
namespace {
// Atomic because the writer may call from any thread. The test resets it just before one
// replace_file call and reads it just after.
std::atomic<int> umask_calls{0};
}  // namespace

// Defining umask with C linkage here overrides the library's version for the whole test binary, so
// any call from replace_file lands here. It forwards to the raw system call, so the real mask is
// still set and the previous one returned.
extern "C" mode_t umask(mode_t mask) noexcept {
  ++umask_calls;
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace tallyvale {
namespace {

using testing::ScratchFolder;

TEST(ReplaceFile, ReplacesWholeAndLeavesNoTemporaryFile) {
  ScratchFolder folder;
  const auto target = folder / "out.qbo";
  // Writing a longer content and then a shorter one shows the second write is not an in-place
  // overwrite: leftover tail bytes would fail the read check.
  ASSERT_TRUE(replace_file(target, std::string_view("first version, longer")));
  ASSERT_TRUE(replace_file(target, std::string_view("second")));
  EXPECT_EQ(testing::read_file(target), "second");
  // Only out.qbo remains, so whatever temporary file the write used has been renamed or removed.
  EXPECT_EQ(ScratchFolder::entries(folder.path()), std::vector<std::string>{"out.qbo"});
}

TEST(ReplaceFile, KeepsTheModeOfTheReplacedFile) {
  ScratchFolder folder;
  const auto target = folder / "out.iif";
  ASSERT_TRUE(replace_file(target, std::string_view("a")));
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(replace_file(target, std::string_view("b")));
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST(ReplaceFile, GivesTheModeOfANewFileWithoutSettingTheUmask) {
  struct Case {
    mode_t umask;
    std::optional<mode_t> existing;
    mode_t expected;
  };
  // With no existing file the mode is 0666 minus the umask bits: 0666 & ~027 = 0640, and under 077
  // it is 0600. An existing file's mode wins whatever the umask, so 0664 stays 0664 under 077.
  const Case cases[] = {
      {022, std::nullopt, 0644}, {027, std::nullopt, 0640}, {077, std::nullopt, 0600},
      {022, 0600, 0600},         {077, 0664, 0664},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "umask " << std::oct << c.umask);
    ScratchFolder folder;
    const auto target = folder / "out.qbo";
    if (c.existing) {
      std::ofstream(target) << "old";
      ASSERT_EQ(::chmod(target.c_str(), *c.existing), 0);
    }
    // The test sets the mask through the overridden umask itself. That is why the counter is reset
    // only after this call and read before the mask is restored.
    const mode_t saved_mask = ::umask(c.umask);
    umask_calls = 0;
    const Result<bool> written = replace_file(target, std::string_view("new"));
    const int calls = umask_calls;
    ::umask(saved_mask);
    ASSERT_TRUE(written) << written.error();
    // Zero calls means replace_file found the mask without calling umask at all.
    EXPECT_EQ(calls, 0);
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.expected);
  }
}

TEST(ReplaceFile, AFolderThatRefusesNewFilesFailsAndKeepsTheOldFileWhole) {
  ScratchFolder folder;
  // The folder becomes read-only while the file inside stays writable. Writing in place would
  // succeed, but creating any new file beside the target fails.
  const auto locked = folder.folder("locked");
  const auto target = locked / "reconciliation-manifest.json";
  std::ofstream(target) << "the old manifest, whole";
  ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  // Held in an optional so the test can tell a call that never ran from one that failed.
  std::optional<Result<bool>> written;
  testing::run_as_ordinary_user([&] { written = replace_file(target, std::string_view("new")); });
  ::chmod(locked.c_str(), 0755);
  ASSERT_TRUE(written.has_value());
  ASSERT_FALSE(*written);
  EXPECT_EQ(written->error(), "Permission denied");
  // The old content is intact and only its own name is listed, so the failed write neither
  // truncated the target nor left a partial file.
  EXPECT_EQ(testing::read_file(target), "the old manifest, whole");
  EXPECT_EQ(ScratchFolder::entries(locked),
            std::vector<std::string>{"reconciliation-manifest.json"});
}

TEST(ReplaceFile, ALinkKeepsPointingAtTheReplacedFile) {
  ScratchFolder folder;
  const auto real = folder / "real.csv";
  const auto link = folder / "link.csv";
  ASSERT_TRUE(replace_file(real, std::string_view("old")));
  std::filesystem::create_symlink(real, link);
  // Through a caller-given link name, the write reaches the link's target and the link itself
  // stays a link.
  ASSERT_TRUE(replace_file(link, std::string_view("new")));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(testing::read_file(real), "new");
}

// A name the program made up is the program's: a link or a pipe planted under it is replaced
// itself, so nothing outside the folder is written and no writer waits on a pipe.
TEST(ReplaceFile, AGeneratedNameReplacesALinkOrPipeFoundThereNeverItsTarget) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& target, const std::filesystem::path& outside)>
        plant;
  };
  const Case cases[] = {
      {"link to a file",
       [](const auto& target, const auto& outside) {
         std::filesystem::create_symlink(outside, target);
       }},
      {"dangling link",
       [](const auto& target, const auto& outside) {
         std::filesystem::create_symlink(outside.parent_path() / "gone", target);
       }},
      {"pipe",
       [](const auto& target, const auto&) { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const auto outside = folder / "profile";
    std::ofstream(outside) << "kept";
    const auto target = folder.folder("out") / "month-01.qbo";
    // Plants a link or pipe under the generated name before the write. "outside" sits beside the
    // out folder, not in it.
    c.plant(target, outside);
    const Result<bool> saved =
        replace_file(target, std::string_view("export"), TargetName::kGenerated);
    ASSERT_TRUE(saved) << saved.error();
    // symlink_status does not follow links, so this shows that a regular file now stands in place
    // of what was planted.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
    EXPECT_EQ(testing::read_file(target), "export");
    EXPECT_EQ(testing::read_file(outside), "kept");
    // out holds only the export: no temporary file, and no file at a dangling link's target.
    EXPECT_EQ(ScratchFolder::entries(folder / "out"), std::vector<std::string>{"month-01.qbo"});
  }
}

TEST(ReplaceFile, AFolderInTheWayFailsAndKeepsItsContent) {
  ScratchFolder folder;
  // The target name is taken by a non-empty folder.
  const auto target = folder.folder("taken.json");
  std::ofstream(target / "inside") << "kept";
  const Result<bool> saved = replace_file(target, std::string_view("x"));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Is a directory");
  // The folder and its file survive the failed replacement, and the call returns the system's "Is
  // a directory" text.
  EXPECT_EQ(testing::read_file(target / "inside"), "kept");
  const auto names = ScratchFolder::entries(folder.path());
  EXPECT_EQ(names, std::vector<std::string>{"taken.json"});  // the temporary file is gone
}

}  // namespace
}  // namespace tallyvale
