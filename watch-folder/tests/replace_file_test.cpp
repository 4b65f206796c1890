#include "tallyvale/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "scratch.h"
#include "watch_test_support.h"

namespace tallyvale {
namespace {

using testing::ScratchFolder;

TEST(ReplaceFile, ReplacesWholeAndLeavesNoTemporaryFile) {
  ScratchFolder folder;
  const auto target = folder / "out.qbo";
  ASSERT_TRUE(replace_file(target, std::string_view("first version, longer")));
  ASSERT_TRUE(replace_file(target, std::string_view("second")));
  EXPECT_EQ(testing::read_file(target), "second");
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

TEST(ReplaceFile, ALinkKeepsPointingAtTheReplacedFile) {
  ScratchFolder folder;
  const auto real = folder / "real.csv";
  const auto link = folder / "link.csv";
  ASSERT_TRUE(replace_file(real, std::string_view("old")));
  std::filesystem::create_symlink(real, link);
  ASSERT_TRUE(replace_file(link, std::string_view("new")));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(testing::read_file(real), "new");
}

TEST(ReplaceFile, AFolderInTheWayFailsAndKeepsItsContent) {
  ScratchFolder folder;
  const auto target = folder.folder("taken.json");
  std::ofstream(target / "inside") << "kept";
  const Result<bool> saved = replace_file(target, std::string_view("x"));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Is a directory");
  EXPECT_EQ(testing::read_file(target / "inside"), "kept");
  const auto names = ScratchFolder::entries(folder.path());
  EXPECT_EQ(names, std::vector<std::string>{"taken.json"});  // the temporary file is gone
}

}  // namespace
}  // namespace tallyvale
