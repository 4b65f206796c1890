// parse-spans and reconcile: the engine's parse and reconcile entries on files.
#include "command.h"
#include "tallyvale/entry.h"

namespace tallyvale::cli {

namespace {

int run_parse_spans(const Args& args) {
  // Read before any input, so a missing --file-name is reported as a usage error (exit 2 in the
  // tests) without waiting on standard input; the parse's Result then goes to finish, which prints
  // it and sets the exit status.
  const std::string file_name = args.required_option("--file-name");
  Result<std::string> input = read_input(args);
  // A failed read ends the command here through the same finish path as any other failure, so the
  // engine is never called.
  if (!input) return finish(input);
  return finish(parse_statement_spans(input.value(), file_name, style_of(args)));
}

int run_reconcile(const Args& args) {
  Result<std::string> input = read_input(args);
  if (!input) return finish(input);
  return finish(reconcile_statement_json(input.value(), style_of(args)));
}

}  // namespace

const Command kParseSpansCommand = {
    "parse-spans",
    "turn a JSON array of positioned text spans into a reconciled statement",
    "Usage: tallyvale-cli parse-spans [FILE|-] --file-name NAME [--pretty]\n"
    "\n"
    "Reads a JSON array of PageSpan records (FILE, or standard input for - or no FILE)\n"
    "and prints the StatementResult JSON. NAME is the PDF's file name without folder.\n",
    {.value_options = {"--file-name"}, .flags = {"--pretty", "--help"}},
    run_parse_spans,
};

// No value options are listed, so an option such as --format is rejected as unknown, as the tests
// check.
const Command kReconcileCommand = {
    "reconcile",
    "recompute directions, FITIDs and the reconciliation of a statement",
    "Usage: tallyvale-cli reconcile [FILE|-] [--pretty]\n"
    "\n"
    "Reads a StatementResult JSON, sets every direction from the sign of its amount,\n"
    "assigns every FITID again, recomputes the reconciliation and prints the statement.\n",
    {.value_options = {}, .flags = {"--pretty", "--help"}},
    run_reconcile,
};

}  // namespace tallyvale::cli
