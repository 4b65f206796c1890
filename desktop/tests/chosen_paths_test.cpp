// Which paths count as chosen: the same file named another way does, any other file does not,
// and a choice to read never allows a write or the other way round.
#include <gtest/gtest.h>

#include "chosen_paths.h"
#include "desktop_test_support.h"

namespace tallyvale::desktop {
namespace {

using testing::ScratchFolder;
using testing::write_file;

TEST(ChosenPaths, TheSameFileNamedAnotherWayMatchesAndNoOtherDoes) {
  ScratchFolder folder;
  const std::filesystem::path statements = folder.folder("statements");
  const std::filesystem::path elsewhere = folder.folder("elsewhere");
  write_file(statements / "jan.pdf", "%PDF-1.4\n");
  std::filesystem::create_directory_symlink(elsewhere, statements / "away");
  std::filesystem::create_symlink(statements / "jan.pdf", folder / "alias.pdf");
  const std::string jan = (statements / "jan.pdf").string();
  const std::string base = statements.string();

  struct Case {
    std::string asked;
    bool allowed;
  };
  const Case cases[] = {
      {jan, true},
      {base + "/./jan.pdf", true},
      {base + "//jan.pdf", true},
      {base + "/../statements/jan.pdf", true},
      {(folder / "alias.pdf").string(), true},  // a link to the chosen file reads the same bytes
      // ".." after a link leaves through the link's target, not back into statements/.
      {base + "/away/../jan.pdf", false},
      {base + "/feb.pdf", false},
      {jan + " ", false},
      {" " + jan, false},
      {jan + "/", false},
      {base, false},
      {"", false},
      {"jan.pdf", false},  // relative to the working folder, which is elsewhere
  };
  ChosenPaths chosen;
  chosen.choose_read(jan);
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.asked + "'");
    EXPECT_EQ(chosen.may_read(c.asked), c.allowed);
    EXPECT_FALSE(chosen.may_write(c.asked));
  }
}

TEST(ChosenPaths, ReadAndWriteChoicesStayApart) {
  ScratchFolder folder;
  const std::string statement = (folder / "jan.pdf").string();
  const std::string target = (folder / "out" / "jan.qbo").string();  // not there yet
  ChosenPaths chosen;
  EXPECT_FALSE(chosen.may_read(statement));
  EXPECT_FALSE(chosen.may_write(target));
  chosen.choose_read(statement);
  chosen.choose_write(target);
  EXPECT_TRUE(chosen.may_read(statement));
  EXPECT_FALSE(chosen.may_write(statement));
  EXPECT_TRUE(chosen.may_write(target));
  EXPECT_FALSE(chosen.may_read(target));
  // Still the same target once the save has created its folder and the file.
  std::filesystem::create_directory(folder / "out");
  write_file(target, "OFXHEADER");
  EXPECT_TRUE(chosen.may_write(target));
}

TEST(ChosenPaths, ARelativeChoiceMeansTheWorkingFolderAtTheTimeItWasMade) {
  ScratchFolder folder;
  ScratchFolder other;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  ChosenPaths chosen;
  chosen.choose_read("jan.pdf");  // as a command line may name it
  const bool same_folder = chosen.may_read("jan.pdf");
  std::filesystem::current_path(other.path());
  const bool other_folder = chosen.may_read("jan.pdf");
  std::filesystem::current_path(previous);
  EXPECT_TRUE(same_folder);
  EXPECT_FALSE(other_folder);
  EXPECT_TRUE(chosen.may_read((folder / "jan.pdf").string()));
}

TEST(ChosenPaths, AnEmptyPathIsNeverChosen) {
  ChosenPaths chosen;
  chosen.choose_read("");
  chosen.choose_write("");
  EXPECT_FALSE(chosen.may_read(""));
  EXPECT_FALSE(chosen.may_write(""));
  EXPECT_FALSE(chosen.may_read(std::filesystem::current_path().string()));
}

TEST(ChosenPaths, RefusalsNameThePathAndWhy) {
  EXPECT_EQ(refused_read_message("/home/u/.ssh/id_ed25519"),
            "Refused to read '/home/u/.ssh/id_ed25519': the app reads only a PDF chosen in its "
            "open dialog");
  EXPECT_EQ(refused_write_message("/home/u/.ssh/authorized_keys"),
            "Refused to save export to '/home/u/.ssh/authorized_keys': the app writes only to a "
            "file chosen in its save dialog");
}

}  // namespace
}  // namespace tallyvale::desktop
