// The Watch Folder commands: a one-off batch run, and start, stop and status of the watcher.
// Start and process_once run whole batches, so they belong on the command worker.
#include "command_args.h"
#include "commands.h"
#include "tallyvale/watch_batch.h"
#include "tallyvale/watch_folder_manager.h"

namespace tallyvale::desktop {

namespace {

// Reads the required "config" object from a command's arguments and converts it to a
// WatchFolderConfig. Argument errors pass through unchanged. A config that will not convert gets
// "Command <name>: " put before the reason here.
Result<WatchFolderConfig> config_argument(std::string_view command,
                                          const nlohmann::json& json_args) {
  Result<CommandArgs> args = CommandArgs::of(command, json_args);
  if (!args) return Failure{args.error()};
  Result<nlohmann::json> config = args.value().required_object("config");
  if (!config) return Failure{config.error()};
  Result<WatchFolderConfig> read = watch_folder_config_from_json(config.value());
  if (!read) return Failure{"Command " + std::string(command) + ": " + read.error()};
  return read;
}

}  // namespace

// Runs a single batch over the configured folder and returns the batch result as JSON. It never
// touches the watcher held in the context.
Result<OrderedJson> watch_folder_process_once(const nlohmann::json& args, CommandContext&) {
  Result<WatchFolderConfig> config = config_argument("watch_folder_process_once", args);
  if (!config) return Failure{config.error()};
  Result<WatchFolderRunResult> run = run_watch_batch(config.value());
  if (!run) return Failure{run.error()};
  return to_json(run.value());
}

Result<OrderedJson> start_watch_folder(const nlohmann::json& args, CommandContext& context) {
  Result<WatchFolderConfig> config = config_argument("start_watch_folder", args);
  if (!config) return Failure{config.error()};
  // Starting goes through the watcher shared in the context. A refusal is returned as is, and
  // success reports the watcher's new status.
  Result<WatchFolderStatus> status = context.watch_folder->start(config.value());
  if (!status) return Failure{status.error()};
  return to_json(status.value());
}

// Stop and status ignore their arguments and cannot fail here: whatever the watcher returns is
// turned straight into JSON.
Result<OrderedJson> stop_watch_folder(const nlohmann::json&, CommandContext& context) {
  return to_json(context.watch_folder->stop());
}

Result<OrderedJson> get_watch_folder_status(const nlohmann::json&, CommandContext& context) {
  return to_json(context.watch_folder->status());
}

}  // namespace tallyvale::desktop
