// The Watch Folder commands. Until the Watch Folder manager is built in, each answers that it
// is not available rather than pretending to watch anything.
#include "command_args.h"
#include "commands.h"

namespace tallyvale::desktop {

namespace {

constexpr std::string_view kNotAvailable = "Watch Folder is not available yet in this build";

Result<OrderedJson> not_available_with_config(std::string_view command,
                                              const nlohmann::json& json_args) {
  Result<CommandArgs> args = CommandArgs::of(command, json_args);
  if (!args) return Failure{args.error()};
  Result<nlohmann::json> config = args.value().required_object("config");
  if (!config) return Failure{config.error()};
  return Failure{std::string(kNotAvailable)};
}

}  // namespace

Result<OrderedJson> watch_folder_process_once(const nlohmann::json& args, CommandContext&) {
  return not_available_with_config("watch_folder_process_once", args);
}

Result<OrderedJson> start_watch_folder(const nlohmann::json& args, CommandContext&) {
  return not_available_with_config("start_watch_folder", args);
}

Result<OrderedJson> stop_watch_folder(const nlohmann::json&, CommandContext&) {
  return Failure{std::string(kNotAvailable)};
}

Result<OrderedJson> get_watch_folder_status(const nlohmann::json&, CommandContext&) {
  return Failure{std::string(kNotAvailable)};
}

}  // namespace tallyvale::desktop
