// export: one accounting export of a statement, to standard output or to a file that is
// replaced whole, never left half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <span>

#include "command.h"
#include "tallyvale/export_format.h"
#include "tallyvale/replace_file.h"
#include "tallyvale/sha256.h"

namespace tallyvale::cli {

namespace {

// A failure message, or none on success.
using Outcome = std::optional<std::string>;

// Writes the bytes, then flushes, so that a write error held in the stdio buffer shows up here and
// not at exit. A short write or a failed flush gives a message with the errno text, and success
// gives nullopt.
Outcome write_stdout(std::span<const uint8_t> bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    return std::string("Failed to write standard output: ") + std::strerror(errno);
  }
  return std::nullopt;
}

// Puts the message on standard error and returns 1, the status for failures; usage errors get 2
// from main.
int fail(const std::string& message) {
  std::cerr << message << '\n';
  return 1;
}

// Input, then the statement JSON, then the format are checked in that order, each failing step
// returning at once, so a bad format with bad JSON reports the JSON error.
int run_export(const Args& args) {
  const std::string format_text = args.required_option("--format");
  Result<std::string> input = read_input(args);
  if (!input) return finish(input);
  Result<StatementResult> statement = read_statement(input.value());
  if (!statement) return fail("Invalid StatementResult JSON: " + statement.error());
  // The normalized id, not the raw option text, is what the error message and the receipt show.
  const std::string format_id = normalize_export_format(format_text);
  const std::optional<ExportFormat> format = parse_export_format(format_id);
  if (!format) return fail("Unsupported export format '" + format_id + "'");

  ExportBinaryResult rendered;
  // Any std::exception from rendering becomes a status-1 failure here; main catches only
  // UsageError, so an uncaught one would escape it.
  try {
    rendered = render_export(statement.value(), *format);
  } catch (const std::exception& e) {
    return fail(std::string("Serialization error: ") + e.what());
  }

  // Without -o, standard output carries only the export's bytes and no receipt.
  const std::optional<std::string> output = args.option("-o");
  if (!output) {
    const Outcome written = write_stdout(rendered.bytes);
    return written ? fail(*written) : 0;
  }
  // The receipt below is printed only once the save has succeeded.
  if (const Result<bool> saved = replace_file(*output, rendered.bytes); !saved) {
    return fail("Failed to save export to '" + *output + "': " + saved.error());
  }

  OrderedJson receipt = OrderedJson::object();
  receipt["format"] = format_id;
  receipt["outputPath"] = *output;
  receipt["filename"] = rendered.filename;
  receipt["byteSize"] = rendered.bytes.size();
  // The digest and byteSize are taken over the same bytes that were saved, so a reader can check
  // the file against them.
  receipt["sha256"] = to_hex(sha256(std::string_view(
      reinterpret_cast<const char*>(rendered.bytes.data()), rendered.bytes.size())));
  receipt["exportedCount"] = rendered.exported_count;
  receipt["totalCount"] = rendered.total_count;
  return finish(write_json(receipt, style_of(args)));
}

}  // namespace

const Command kExportCommand = {
    "export",
    "write a statement as QBO, IIF, CSV, Xero CSV or an XLSX audit workbook",
    "Usage: tallyvale-cli export [FILE|-] --format ID [-o PATH] [--pretty]\n"
    "\n"
    "Reads a StatementResult JSON (FILE, or standard input for - or no FILE) and renders\n"
    "one export. ID is qbo, iif, csv (or standard_csv), xero (or xero_csv) or xlsx, in any\n"
    "letter case. Without -o the file's bytes go to standard output. With -o the file is\n"
    "written beside PATH and renamed over it, so an earlier file is replaced whole or not at\n"
    "all, and a JSON receipt is printed: format, outputPath, filename (the suggested name),\n"
    "byteSize, sha256, exportedCount and totalCount.\n",
    {.value_options = {"--format", "-o"}, .flags = {"--pretty", "--help"}},
    run_export,
};

}  // namespace tallyvale::cli
