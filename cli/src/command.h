// One subcommand of tallyvale-cli, and the input and output rules every subcommand shares.
#pragma once

#include <string>
#include <string_view>

#include "args.h"
#include "tallyvale/records_json.h"
#include "tallyvale/result.h"

namespace tallyvale::cli {

struct Command {
  std::string_view name;
  std::string_view summary;  // one line in the tool's usage
  std::string_view usage;    // printed by --help and after a usage error
  ArgsSpec spec;
  int (*run)(const Args& args);
};

// The whole content of the positional FILE, or of standard input for "-" or no FILE.
Result<std::string> read_input(const Args& args);

// --pretty indents by two spaces; otherwise compact.
JsonStyle style_of(const Args& args);

// Prints the value and a newline and returns 0, or the message on standard error and 1.
int finish(const Result<std::string>& result);

// The subcommands, one declaration per file that defines it.
extern const Command kParseSpansCommand;
extern const Command kReconcileCommand;
extern const Command kExportCommand;
extern const Command kMergeCommand;
extern const Command kSpansCommand;
extern const Command kParseCommand;
extern const Command kConvertCommand;
extern const Command kWatchCommand;

}  // namespace tallyvale::cli
