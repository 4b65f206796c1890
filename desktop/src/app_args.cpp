// Mode selection from the command line; unknown arguments are ignored, as a windowed program
// may be started with extra arguments by launchers.
#include "app_args.h"

#include <algorithm>
#include <iterator>

namespace tallyvale::desktop {

namespace {

bool has(const std::vector<std::string>& args, std::string_view flag) {
  return std::find(args.begin(), args.end(), flag) != args.end();
}

// The argument after the first `flag`; empty when the flag comes last, nothing without it.
std::optional<std::string> value_of(const std::vector<std::string>& args, std::string_view flag) {
  const auto found = std::find(args.begin(), args.end(), flag);
  if (found == args.end()) return std::nullopt;
  return std::next(found) == args.end() ? std::string() : *std::next(found);
}

// The first argument after the program path that names a file rather than an option or the
// value of one.
std::optional<std::string> first_file(const std::vector<std::string>& args) {
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && (arg == "--samples-dir" || arg == "--dialog-answers")) {
      ++i;
    } else if (options_ended || (!arg.empty() && arg.front() != '-')) {
      return arg;
    }
  }
  return std::nullopt;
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
  result.dialog_answers = value_of(args, "--dialog-answers");
  result.launch_file = first_file(args);
  return result;
}

}  // namespace tallyvale::desktop
