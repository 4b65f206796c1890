// The commands that run on the window's thread: runtime information and the three dialogs.
#include "app_identity.h"
#include "command_args.h"
#include "commands.h"
#include "runtime_info.h"
#include "tallyvale/text.h"

namespace tallyvale::desktop {

namespace {

// Titles for the two fixed dialogs. The folder dialog has no title of its own and shows whatever
// title the caller passes, if any.
constexpr std::string_view kPdfDialogTitle = "Select Local Bank Statement PDF";
constexpr std::string_view kSaveDialogTitle = "Save Reconciled Accounting Export";

// The context holds no Dialogs when there is no window. Every dialog command then fails through
// this check, naming itself, instead of using a null pointer.
Result<Dialogs*> dialogs_of(std::string_view command, CommandContext& context) {
  if (context.dialogs == nullptr) {
    return Failure{"Command " + std::string(command) + ": no dialogs without a window"};
  }
  return context.dialogs;
}

}  // namespace

// Takes no arguments and always succeeds. Every value comes from build-time constants or the
// target platform.
Result<OrderedJson> desktop_runtime_info(const nlohmann::json&, CommandContext&) {
  OrderedJson info = OrderedJson::object();
  info["appName"] = kProductName;
  info["version"] = kAppVersion;
  info["engineVersion"] = kDesktopEngineVersion;
  info["os"] = target_os();
  info["arch"] = target_arch();
  info["ocrEngine"] = kOcrEngineName;
  return info;
}

Result<OrderedJson> pick_pdf_file(const nlohmann::json&, CommandContext& context) {
  Result<Dialogs*> dialogs = dialogs_of("pick_pdf_file", context);
  if (!dialogs) return Failure{dialogs.error()};
  const FileFilter filter{.name = "PDF Bank Statement", .extension = "pdf"};
  const std::optional<std::string> chosen = dialogs.value()->open_file(kPdfDialogTitle, filter);
  // Only a path the user actually chose is recorded as readable. A cancelled dialog records
  // nothing and returns null.
  if (chosen) context.chosen_paths.choose_read(*chosen);
  return or_null(chosen);
}

Result<OrderedJson> pick_directory(const nlohmann::json& json_args, CommandContext& context) {
  Result<CommandArgs> args = CommandArgs::of("pick_directory", json_args);
  if (!args) return Failure{args.error()};
  // The title is checked before the window, so a malformed title fails even when no dialogs exist.
  Result<std::optional<std::string>> title = args.value().optional_string("title");
  if (!title) return Failure{title.error()};
  Result<Dialogs*> dialogs = dialogs_of("pick_directory", context);
  if (!dialogs) return Failure{dialogs.error()};
  const std::optional<std::string>& given = title.value();
  // An absent title is passed on as nullopt, not as an empty view, so the dialog can tell "no
  // title" from an empty one.
  return or_null(dialogs.value()->choose_folder(given ? std::optional<std::string_view>(*given)
                                                      : std::nullopt));
}

Result<OrderedJson> pick_save_path(const nlohmann::json& json_args, CommandContext& context) {
  Result<CommandArgs> args = CommandArgs::of("pick_save_path", json_args);
  if (!args) return Failure{args.error()};
  // Both strings are required and are checked before the window check, so bad arguments are
  // reported first.
  Result<std::string> default_filename = args.value().required_string("defaultFilename");
  if (!default_filename) return Failure{default_filename.error()};
  Result<std::string> extension = args.value().required_string("extension");
  if (!extension) return Failure{extension.error()};
  Result<Dialogs*> dialogs = dialogs_of("pick_save_path", context);
  if (!dialogs) return Failure{dialogs.error()};

  std::string_view ext = extension.value();
  // Strips every leading dot, so ".csv" and "..csv" both become "csv". An extension made only of
  // dots becomes empty and gives the filter name " File".
  while (!ext.empty() && ext.front() == '.')
    ext.remove_prefix(1);
  // Example: extension ".qbo" gives a filter named "QBO File" with extension "qbo".
  const FileFilter filter{.name = text::to_upper_ascii(ext) + " File",
                          .extension = std::string(ext)};
  const std::optional<std::string> chosen =
      dialogs.value()->save_file(kSaveDialogTitle, default_filename.value(), filter);
  // A chosen save path is recorded as writable. Cancelling records nothing and returns null.
  if (chosen) context.chosen_paths.choose_write(*chosen);
  return or_null(chosen);
}

}  // namespace tallyvale::desktop
