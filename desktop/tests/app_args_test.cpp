// The command line's modes, read from the argument list as the process receives it.
#include <gtest/gtest.h>

#include "app_args.h"

namespace tallyvale::desktop {
namespace {

TEST(AppArgs, ChoosesTheMode) {
  struct Case {
    std::vector<std::string> args;
    AppMode mode;
    std::optional<std::string> samples_dir;
    bool automation;
    std::optional<std::string> dialog_answers = std::nullopt;
    std::optional<std::string> launch_file = std::nullopt;
  };
  const Case cases[] = {
      {{"tallyvale"}, AppMode::kWindow, std::nullopt, false},
      {{"tallyvale", "--version"}, AppMode::kVersion, std::nullopt, false},
      {{"tallyvale", "-V"}, AppMode::kVersion, std::nullopt, false},
      // The version wins over everything, in any position.
      {{"tallyvale", "--headless-selftest", "--version"}, AppMode::kVersion, std::nullopt, false},
      {{"tallyvale", "-V", "--headless-selftest"}, AppMode::kVersion, std::nullopt, false},
      {{"tallyvale", "--headless-selftest"}, AppMode::kSelfTest, std::nullopt, false},
      {{"tallyvale", "--headless-selftest", "--samples-dir", "/s"},
       AppMode::kSelfTest,
       "/s",
       false},
      {{"tallyvale", "--samples-dir", "/s", "--headless-selftest"},
       AppMode::kSelfTest,
       "/s",
       false},
      // A trailing --samples-dir without a folder gives none.
      {{"tallyvale", "--headless-selftest", "--samples-dir"},
       AppMode::kSelfTest,
       std::nullopt,
       false},
      // Two pairs: the first one counts.
      {{"tallyvale", "--headless-selftest", "--samples-dir", "/a", "--samples-dir", "/b"},
       AppMode::kSelfTest,
       "/a",
       false},
      // Without the self-test the folder is ignored and the window opens.
      {{"tallyvale", "--samples-dir", "/s"}, AppMode::kWindow, std::nullopt, false},
      // Unknown options take no value: what follows is a file.
      {{"tallyvale", "--whatever", "x"}, AppMode::kWindow, std::nullopt, false, std::nullopt, "x"},
      {{"tallyvale", "--automation"}, AppMode::kWindow, std::nullopt, true},
      // Dialogs answered from a file need their own option; automation alone never does it.
      {{"tallyvale", "--automation", "--dialog-answers", "/t/answers"},
       AppMode::kWindow,
       std::nullopt,
       true,
       "/t/answers"},
      {{"tallyvale", "--dialog-answers", "answers"},
       AppMode::kWindow,
       std::nullopt,
       false,
       "answers"},
      {{"tallyvale", "--dialog-answers", "/a", "--dialog-answers", "/b"},
       AppMode::kWindow,
       std::nullopt,
       false,
       "/a"},
      // Given without a file it still holds, so that no dialog shows.
      {{"tallyvale", "--automation", "--dialog-answers"}, AppMode::kWindow, std::nullopt, true, ""},
      // Only the window has dialogs.
      {{"tallyvale", "--headless-selftest", "--dialog-answers", "/a"},
       AppMode::kSelfTest,
       std::nullopt,
       false},
      {{"tallyvale", "--version", "--dialog-answers", "/a"},
       AppMode::kVersion,
       std::nullopt,
       false},
      // The program path is scanned too.
      {{"--version"}, AppMode::kVersion, std::nullopt, false},
      // A file to open at start-up: the first one, never an option's value, never the program.
      {{"tallyvale", "/home/a/March statement.pdf"},
       AppMode::kWindow,
       std::nullopt,
       false,
       std::nullopt,
       "/home/a/March statement.pdf"},
      {{"tallyvale", "march.pdf", "april.pdf"},
       AppMode::kWindow,
       std::nullopt,
       false,
       std::nullopt,
       "march.pdf"},
      {{"tallyvale", "--samples-dir", "/s", "--dialog-answers", "/a", "march.pdf"},
       AppMode::kWindow,
       std::nullopt,
       false,
       "/a",
       "march.pdf"},
      {{"tallyvale", "", "-x"}, AppMode::kWindow, std::nullopt, false},
      // After "--" a name that starts with a dash is a file too.
      {{"tallyvale", "--", "-march.pdf"},
       AppMode::kWindow,
       std::nullopt,
       false,
       std::nullopt,
       "-march.pdf"},
      {{"march.pdf"}, AppMode::kWindow, std::nullopt, false},
      // Only the window opens a file.
      {{"tallyvale", "march.pdf", "--headless-selftest"}, AppMode::kSelfTest, std::nullopt, false},
      {{"tallyvale", "march.pdf", "-V"}, AppMode::kVersion, std::nullopt, false},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args)
      joined += a + " ";
    SCOPED_TRACE(joined);
    const AppArgs args = parse_app_args(c.args);
    EXPECT_EQ(args.mode, c.mode);
    EXPECT_EQ(args.samples_dir, c.samples_dir);
    EXPECT_EQ(args.automation, c.automation);
    EXPECT_EQ(args.dialog_answers, c.dialog_answers);
    EXPECT_EQ(args.launch_file, c.launch_file);
  }
}

}  // namespace
}  // namespace tallyvale::desktop
