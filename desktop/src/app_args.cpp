// Mode selection from the command line; unknown arguments are ignored, as a windowed program
// may be started with extra arguments by launchers.
#include "app_args.h"

#include <algorithm>

namespace tallyvale::desktop {

namespace {

bool has(const std::vector<std::string>& args, std::string_view flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

}  // namespace

AppArgs parse_app_args(const std::vector<std::string>& args) {
  AppArgs result;
  if (has(args, "--version") || has(args, "-V")) {
    result.mode = AppMode::kVersion;
    return result;
  }
  if (has(args, "--headless-selftest")) {
    result.mode = AppMode::kSelfTest;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == "--samples-dir") {
        result.samples_dir = args[i + 1];
        break;
      }
    }
    return result;
  }
  result.automation = has(args, "--automation");
  return result;
}

}  // namespace tallyvale::desktop
