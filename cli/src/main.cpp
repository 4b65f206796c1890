// tallyvale-cli: the statement engine for scripts and servers. The engine does no I/O; this
// tool reads files or standard input and prints JSON.
#include <iostream>
#include <string>
#include <vector>

#include "command.h"
#include "tallyvale/version.h"

namespace tallyvale::cli {

namespace {

// Adding a subcommand: define its Command in its own file, declare it in command.h, list it here.
const Command* const kCommands[] = {
    &kParseSpansCommand, &kReconcileCommand, &kExportCommand,  &kMergeCommand,
    &kSpansCommand,      &kParseCommand,     &kConvertCommand, &kWatchCommand,
};

std::string tool_usage() {
  std::string usage =
      "Usage: tallyvale-cli COMMAND [ARGS]\n"
      "\n"
      "Bank statements from the command line; nothing leaves the machine.\n"
      "\n"
      "Commands:\n";
  for (const Command* command : kCommands) {
    std::string name(command->name);
    name.resize(13, ' ');
    usage += "  " + name + std::string(command->summary) + "\n";
  }
  usage +=
      "\n"
      "Run 'tallyvale-cli COMMAND --help' for a command's arguments, 'tallyvale-cli --version'\n"
      "for the version.\n"
      "Output is compact JSON and a newline; failures go to standard error with exit status 1,\n"
      "usage errors with exit status 2.\n";
  return usage;
}

int usage_error(std::string_view message, std::string_view usage) {
  std::cerr << "tallyvale-cli: " << message << "\n\n" << usage;
  return 2;
}

int main_impl(const std::vector<std::string>& all) {
  if (all.empty()) return usage_error("no command given", tool_usage());
  const std::string& name = all.front();
  if (name == "--help" || name == "-h" || name == "help") {
    std::cout << tool_usage();
    return 0;
  }
  // The same version as the desktop app's "Tallyvale Desktop X.Y.Z".
  if (name == "--version" || name == "-V") {
    std::cout << "tallyvale-cli " << kVersion << "\n";
    return 0;
  }
  for (const Command* command : kCommands) {
    if (command->name != name) continue;
    try {
      const Args args(std::vector<std::string>(all.begin() + 1, all.end()), command->spec);
      if (args.flag("--help")) {
        std::cout << command->usage;
        return 0;
      }
      return command->run(args);
    } catch (const UsageError& e) {
      return usage_error(e.what(), command->usage);
    }
  }
  return usage_error("unknown command '" + name + "'", tool_usage());
}

}  // namespace

}  // namespace tallyvale::cli

int main(int argc, char** argv) {
  return tallyvale::cli::main_impl(std::vector<std::string>(argv + 1, argv + argc));
}
