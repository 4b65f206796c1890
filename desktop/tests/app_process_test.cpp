// The executable's one-line modes, run as a user would run them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "run_process.h"

namespace tallyvale::desktop {
namespace {

using tallyvale::testing::ProcessResult;
using tallyvale::testing::run_process;

TEST(AppProcess, OneLineModes) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--version"}, 0, "Tallyvale Desktop 0.1.0\n", ""},
      {{"-V", "--headless-selftest"}, 0, "Tallyvale Desktop 0.1.0\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> argv{TALLYVALE_DESKTOP};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProcessResult r = run_process(argv, "");
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

// Without DISPLAY and WAYLAND_DISPLAY every case must fail the same way with exit code 1. Only the
// last case prints a notice first, which names the answers file ahead of the display error.
TEST(AppProcess, WithoutADisplayTheWindowCannotOpen) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string no_display = "error while running Tallyvale Desktop: cannot open a display\n";
  const Case cases[] = {
      {{}, no_display},
      // Automation alone leaves the dialogs native; only their own option answers them from a file.
      {{"--automation"}, no_display},
      {{"--automation", "--dialog-answers", "/t/answers"},
       "Tallyvale Desktop: dialogs are answered from the file '/t/answers' and never shown "
       "(--dialog-answers, a test facility)\n" +
           no_display},
  };
  // The old values are copied into strings before unsetenv runs, because unsetenv may invalidate
  // the pointer getenv returned; `display` itself is only compared with null later.
  const char* display = getenv("DISPLAY");
  const std::string saved = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  const std::string saved_wayland = wayland != nullptr ? wayland : "";
  unsetenv("WAYLAND_DISPLAY");
  // The results are collected first and checked only after the variables are restored, so no check
  // can leave this process without its display settings.
  std::vector<ProcessResult> results;
  for (const Case& c : cases) {
    std::vector<std::string> argv{TALLYVALE_DESKTOP};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    results.push_back(run_process(argv, ""));
  }
  // A variable is put back only if it was set before; one that was absent stays absent.
  if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
  if (wayland != nullptr) setenv("WAYLAND_DISPLAY", saved_wayland.c_str(), 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i].exit_code, 1);
    EXPECT_EQ(results[i].err, cases[i].err);
  }
}

}  // namespace
}  // namespace tallyvale::desktop
