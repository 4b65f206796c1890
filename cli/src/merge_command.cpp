// merge: several statements of one account into one, with continuity and duplicate checks.
#include "command.h"
#include "tallyvale/entry.h"

namespace tallyvale::cli {

namespace {

// An input failure goes to finish unchanged; otherwise merge_statements_json does the ordering,
// checks and JSON, and finish turns its result into output and exit status.
int run_merge(const Args& args) {
  Result<std::string> input = read_input(args);
  if (!input) return finish(input);
  return finish(merge_statements_json(input.value(), style_of(args)));
}

}  // namespace

// No positional limit is set, and --pretty is the only option besides --help.
const Command kMergeCommand = {
    "merge",
    "merge several statements into one, checking balance continuity and duplicates",
    "Usage: tallyvale-cli merge [FILE|-] [--pretty]\n"
    "\n"
    "Reads a JSON array of StatementResult records (FILE, or standard input for - or no\n"
    "FILE), orders them by period, joins their transactions with fresh ids and FITIDs,\n"
    "checks that each ending balance equals the next beginning balance, flags probable\n"
    "duplicates across files, reconciles the result and prints the MergeResult JSON.\n",
    {.value_options = {}, .flags = {"--pretty", "--help"}},
    run_merge,
};

}  // namespace tallyvale::cli
