// The statement PDF named on the desktop app's command line ("tallyvale FILE.pdf", as a
// desktop's "Open With" starts it). The page asks for it at start-up (native_launch_file) and
// opens it as if it had been picked in the file dialog; naming it is the user's choice.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tallyvale::desktop {

struct CommandContext;

struct LaunchFile {
  std::string path;  // absolute, as UTF-8 text
  std::string name;  // its last part, as the page shows it
};

// The file `argument` names, made absolute against `current_dir` (the folder the app was
// started in); nothing without an argument. Bytes that are not UTF-8 become U+FFFD, so the
// page gets a file that does not exist, never a reply that cannot be written.
std::optional<LaunchFile> launch_file_of(const std::optional<std::string>& argument,
                                         const std::filesystem::path& current_dir);

// Hands the file to the commands: native_launch_file answers with it, and the parse and OCR
// commands may read it, as a file picked in the open dialog.
void give_launch_file(CommandContext& context, std::optional<LaunchFile> file);

}  // namespace tallyvale::desktop
