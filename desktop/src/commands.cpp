// The command table and the dispatcher. The table's only logic is the name lookup; each command
// decodes its own arguments and makes its own decisions.
#include "commands.h"

namespace tallyvale::desktop {

namespace {

// Names must be unique: find_command scans in order and returns the first match, so a later entry
// with a repeated name could never run. The thread column is only data here; dispatch and
// run_command run every command on whatever thread calls them.
constexpr CommandSpec kCommands[] = {
    {"desktop_runtime_info", CommandThread::kWindow, desktop_runtime_info},
    {"pick_pdf_file", CommandThread::kWindow, pick_pdf_file},
    {"pick_directory", CommandThread::kWindow, pick_directory},
    {"pick_save_path", CommandThread::kWindow, pick_save_path},
    {"native_parse_and_reconcile", CommandThread::kWorker, native_parse_and_reconcile},
    {"native_ocr_pdf_spans", CommandThread::kWorker, native_ocr_pdf_spans},
    {"native_save_export", CommandThread::kWorker, native_save_export},
    {"watch_folder_process_once", CommandThread::kWorker, watch_folder_process_once},
    {"start_watch_folder", CommandThread::kWorker, start_watch_folder},
    {"stop_watch_folder", CommandThread::kWorker, stop_watch_folder},
    {"get_watch_folder_status", CommandThread::kWorker, get_watch_folder_status},
    {"native_launch_file", CommandThread::kWindow, native_launch_file},
};

}  // namespace

// The span views the static array itself, so it stays valid for the whole program and nothing is
// copied.
std::span<const CommandSpec> command_table() {
  return kCommands;
}

// Exact, case-sensitive comparison over the twelve entries. The pointer it returns addresses the
// static table and never dangles.
const CommandSpec* find_command(std::string_view name) {
  for (const CommandSpec& spec : kCommands) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

std::string unknown_command_message(std::string_view name) {
  return "Unrecognised command '" + std::string(name) + "'";
}

// This overload takes arguments that are already decoded, so the duplicate-key check in
// run_command's strict parse does not apply to them.
Result<OrderedJson> dispatch(std::string_view name, const nlohmann::json& args,
                             CommandContext& context) {
  const CommandSpec* spec = find_command(name);
  if (spec == nullptr) return Failure{unknown_command_message(name)};
  return spec->run(args, context);
}

Result<OrderedJson> run_command(const CommandSpec& spec, std::string_view args_json,
                                CommandContext& context) {
  // When parsing fails, the command never runs. The caller gets, for example, "Command
  // pick_pdf_file: arguments are not valid JSON: " followed by the parser's message.
  Result<nlohmann::json> args = parse_json_strict(args_json);
  if (!args) {
    return Failure{"Command " + std::string(spec.name) +
                   ": arguments are not valid JSON: " + args.error()};
  }
  return spec.run(args.value(), context);
}

Result<OrderedJson> dispatch(std::string_view name, std::string_view args_json,
                             CommandContext& context) {
  // The name is looked up before any parsing, so an unknown name with malformed arguments gets the
  // unknown-command message and not a JSON error.
  const CommandSpec* spec = find_command(name);
  if (spec == nullptr) return Failure{unknown_command_message(name)};
  return run_command(*spec, args_json, context);
}

}  // namespace tallyvale::desktop
