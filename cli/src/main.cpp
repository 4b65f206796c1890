// tallyvale-cli: the statement engine for scripts and servers. The engine does no I/O; this
// tool reads files or standard input and prints JSON.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "args.h"
#include "tallyvale/entry.h"

namespace tallyvale::cli {

namespace {

constexpr std::string_view kToolUsage =
    "Usage: tallyvale-cli COMMAND [ARGS]\n"
    "\n"
    "Bank statements from the command line; nothing leaves the machine.\n"
    "\n"
    "Commands:\n"
    "  parse-spans  turn a JSON array of positioned text spans into a reconciled statement\n"
    "  reconcile    recompute directions, FITIDs and the reconciliation of a statement\n"
    "\n"
    "Run 'tallyvale-cli COMMAND --help' for a command's arguments.\n"
    "Output is compact JSON and a newline; failures go to standard error with exit status 1,\n"
    "usage errors with exit status 2.\n";

struct Command {
  std::string_view name;
  std::string_view usage;
  ArgsSpec spec;
  int (*run)(const Args& args);
};

// Reads a whole file, or standard input for "-" or no name at all.
Result<std::string> read_input(const Args& args) {
  const std::string path = args.positionals().empty() ? "-" : args.positionals().front();
  if (path == "-") {
    std::ostringstream content;
    content << std::cin.rdbuf();
    if (std::cin.bad()) return Failure{"Failed to read standard input"};
    return content.str();
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return Failure{"Failed to read '" + path + "': " + std::strerror(errno)};
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return Failure{"Failed to read '" + path + "': " + std::strerror(errno)};
  return content;
}

JsonStyle style_of(const Args& args) {
  return args.flag("--pretty") ? JsonStyle::kPretty : JsonStyle::kCompact;
}

int finish(const Result<std::string>& result) {
  if (!result) {
    std::cerr << result.error() << '\n';
    return 1;
  }
  std::cout << result.value() << '\n';
  return 0;
}

int run_parse_spans(const Args& args) {
  const std::string file_name = args.required_option("--file-name");
  Result<std::string> input = read_input(args);
  if (!input) return finish(input);
  return finish(parse_statement_spans(input.value(), file_name, style_of(args)));
}

int run_reconcile(const Args& args) {
  Result<std::string> input = read_input(args);
  if (!input) return finish(input);
  return finish(reconcile_statement_json(input.value(), style_of(args)));
}

const std::vector<Command>& commands() {
  static const std::vector<Command> kCommands = {
      {"parse-spans",
       "Usage: tallyvale-cli parse-spans [FILE|-] --file-name NAME [--pretty]\n"
       "\n"
       "Reads a JSON array of PageSpan records (FILE, or standard input for - or no FILE)\n"
       "and prints the StatementResult JSON. NAME is the PDF's file name without folder.\n",
       {.value_options = {"--file-name"}, .flags = {"--pretty", "--help"}},
       run_parse_spans},
      {"reconcile",
       "Usage: tallyvale-cli reconcile [FILE|-] [--pretty]\n"
       "\n"
       "Reads a StatementResult JSON, sets every direction from the sign of its amount,\n"
       "assigns every FITID again, recomputes the reconciliation and prints the statement.\n",
       {.value_options = {}, .flags = {"--pretty", "--help"}},
       run_reconcile},
  };
  return kCommands;
}

int usage_error(std::string_view message, std::string_view usage) {
  std::cerr << "tallyvale-cli: " << message << "\n\n" << usage;
  return 2;
}

int main_impl(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  if (all.empty()) return usage_error("no command given", kToolUsage);
  const std::string& name = all.front();
  if (name == "--help" || name == "-h" || name == "help") {
    std::cout << kToolUsage;
    return 0;
  }
  for (const Command& command : commands()) {
    if (command.name != name) continue;
    try {
      const Args args(std::vector<std::string>(all.begin() + 1, all.end()), command.spec);
      if (args.flag("--help")) {
        std::cout << command.usage;
        return 0;
      }
      return command.run(args);
    } catch (const UsageError& e) {
      return usage_error(e.what(), command.usage);
    }
  }
  return usage_error("unknown command '" + name + "'", kToolUsage);
}

}  // namespace

}  // namespace tallyvale::cli

int main(int argc, char** argv) {
  return tallyvale::cli::main_impl(argc, argv);
}
