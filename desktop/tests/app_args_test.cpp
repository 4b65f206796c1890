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
      {{"tallyvale", "--whatever", "x"}, AppMode::kWindow, std::nullopt, false},
      {{"tallyvale", "--automation"}, AppMode::kWindow, std::nullopt, true},
      // The program path is scanned too.
      {{"--version"}, AppMode::kVersion, std::nullopt, false},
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
  }
}

}  // namespace
}  // namespace tallyvale::desktop
