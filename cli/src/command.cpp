/*
 * Holds the input and output helpers shared by subcommands. read_input reads the first positional
 * file whole in binary mode, or standard input for "-" or no file. style_of maps --pretty to a
 * JSON style. finish turns a Result into printed output and an exit status.
 */
#include "command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace tallyvale::cli {

Result<std::string> read_input(const Args& args) {
  const std::string path = args.positionals().empty() ? "-" : args.positionals().front();
  if (path == "-") {
    std::ostringstream content;
    content << std::cin.rdbuf();
    // Only bad() counts as failure; reaching end of input is the normal way the read ends.
    if (std::cin.bad()) return Failure{"Failed to read standard input"};
    return content.str();
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return Failure{"Failed to read '" + path + "': " + std::strerror(errno)};
  // Binary mode and istreambuf_iterator take the bytes unchanged, with no newline translation and
  // no whitespace skipping.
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

}  // namespace tallyvale::cli
