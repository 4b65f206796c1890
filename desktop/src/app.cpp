// Start-up: one decision from the command line, then either a one-line answer or the window
// with the command runner behind it.
#include "app.h"

#include <filesystem>
#include <iostream>

#include "app_args.h"
#include "app_identity.h"
#include "command_runner.h"
#include "commands.h"
#include "launch_file.h"
#include "platform.h"
#include "selftest.h"

namespace tallyvale::desktop {

namespace {

int run_window(const AppArgs& args) {
  std::unique_ptr<Shell> shell = make_shell(
      ShellOptions{.automation = args.automation, .dialog_answers = args.dialog_answers});
  CommandContext context{.dialogs = &shell->dialogs()};
  // A file named on the command line is the user's choice, as one picked in the open dialog.
  std::error_code error;
  const std::filesystem::path current_dir = std::filesystem::current_path(error);
  give_launch_file(context, launch_file_of(args.launch_file, current_dir));
  Result<bool> ran = [&] {
    CommandRunner runner(command_table(), context, [&shell](std::function<void()> task) {
      shell->post_to_window_thread(std::move(task));
    });
    Result<bool> result =
        shell->run([&runner](std::string name, std::string args_json, ReplyFn reply) {
          runner.submit(std::move(name), std::move(args_json), std::move(reply));
        });
    // The window is gone: the command in progress finishes (its temporary files are removed)
    // and nothing else starts.
    runner.stop();
    return result;
  }();
  if (!ran) {
    std::cerr << kRunFailurePrefix << ": " << ran.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int run_app(const std::vector<std::string>& args) {
  const AppArgs parsed = parse_app_args(args);
  switch (parsed.mode) {
    case AppMode::kVersion:
      std::cout << kVersionLine << "\n";
      return 0;
    case AppMode::kSelfTest:
      return run_headless_selftest(parsed.samples_dir, std::cout, std::cerr);
    case AppMode::kWindow:
      return run_window(parsed);
  }
  return 1;
}

}  // namespace tallyvale::desktop
