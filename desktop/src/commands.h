// The command table: the twelve names the page may call, which thread each runs on, and the
// dispatcher that decodes arguments and runs a command. Plain C++: no window needed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "chosen_paths.h"
#include "launch_file.h"
#include "platform.h"
#include "tallyvale/pdf_password.h"
#include "tallyvale/records_json.h"
#include "tallyvale/result.h"
#include "tallyvale/span_extraction.h"
#include "tallyvale/watch_folder_manager.h"

namespace tallyvale::desktop {

// How the commands obtain the spans of a PDF file: the acquisition library, or a stand-in in
// tests. Both may run on the worker thread. `open` holds the password of an encrypted file.
struct SpanSources {
  // Text layer first, OCR when it holds no text or when OCR is forced.
  std::function<Result<SpanExtraction>(const std::string& pdf_path, bool force_ocr,
                                       const std::optional<std::string>& tesseract_path,
                                       const PdfOpenOptions& open)>
      acquire;
  // The spans for the careful reading of a file whose standard reading did not reconcile.
  std::function<std::vector<PageSpan>(const std::string& pdf_path, const SpanExtraction& extraction,
                                      const PdfOpenOptions& open)>
      careful;
  // OCR only.
  std::function<Result<SpanExtraction>(const std::string& pdf_path,
                                       const std::optional<std::string>& tesseract_path,
                                       const PdfOpenOptions& open)>
      ocr;
};

SpanSources local_span_sources();

// What a command may use beyond its arguments. Nothing here outlives the process's window.
struct CommandContext {
  Dialogs* dialogs = nullptr;  // the dialog commands fail without it
  SpanSources spans = local_span_sources();
  // One per application; its watcher stops when the last holder lets go.
  std::shared_ptr<WatchFolderManager> watch_folder = std::make_shared<WatchFolderManager>();
  // The files the user chose in this run's dialogs: the parse and OCR commands read no other
  // file, and the save command writes no other.
  SharedChosenPaths chosen_paths{};
  // The statement PDF named on the command line, handed to the page at start-up.
  std::optional<LaunchFile> launch_file{};
};

// Dialogs must stay on the window's thread; long work goes to the command worker so that the
// window keeps painting.
enum class CommandThread { kWindow, kWorker };

struct CommandSpec {
  std::string_view name;
  CommandThread thread;
  Result<OrderedJson> (*run)(const nlohmann::json& args, CommandContext& context);
};

std::span<const CommandSpec> command_table();

// Nothing for a name that is not in the table.
const CommandSpec* find_command(std::string_view name);

// The shell's answer to a name outside the table.
std::string unknown_command_message(std::string_view name);

// Reads the arguments strictly (a duplicated key is rejected) and runs the command on the
// calling thread.
Result<OrderedJson> run_command(const CommandSpec& spec, std::string_view args_json,
                                CommandContext& context);

// Looks the name up, decodes the arguments and runs the command on the calling thread.
Result<OrderedJson> dispatch(std::string_view name, const nlohmann::json& args,
                             CommandContext& context);
// The same with the arguments as JSON text.
Result<OrderedJson> dispatch(std::string_view name, std::string_view args_json,
                             CommandContext& context);

// The commands, one definition per group file.
Result<OrderedJson> desktop_runtime_info(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> pick_pdf_file(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> pick_directory(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> pick_save_path(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> native_parse_and_reconcile(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> native_ocr_pdf_spans(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> native_save_export(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> watch_folder_process_once(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> start_watch_folder(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> stop_watch_folder(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> get_watch_folder_status(const nlohmann::json& args, CommandContext& context);
Result<OrderedJson> native_launch_file(const nlohmann::json& args, CommandContext& context);

}  // namespace tallyvale::desktop
