// The command line of the desktop executable: which of its modes the process runs in.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tallyvale::desktop {

enum class AppMode { kVersion, kSelfTest, kWindow };

struct AppArgs {
  AppMode mode = AppMode::kWindow;
  // Only read with the self-test: the argument after the first "--samples-dir" that has one.
  std::optional<std::string> samples_dir;
  // Window mode only: lets WebKitWebDriver drive the window.
  bool automation = false;
  // Window mode only, a test facility: the argument after the first "--dialog-answers" names the
  // file that answers every dialog instead of the screen (empty when nothing follows, which still
  // keeps dialogs from showing). "--automation" never implies it.
  std::optional<std::string> dialog_answers;
  // Window mode only: the statement PDF to open at start-up ("tallyvale FILE.pdf", as a
  // desktop's "Open With" starts the app). The first argument after the program path that is no
  // option and no option's value; after "--" an argument counts even when it starts with "-".
  std::optional<std::string> launch_file;
};

// Scans every argument, the program path included; "--version"/"-V" wins over everything.
AppArgs parse_app_args(const std::vector<std::string>& args);

}  // namespace tallyvale::desktop
