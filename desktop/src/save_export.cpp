// save_export and the native_save_export command around it.
#include "save_export.h"

#include <filesystem>
#include <system_error>

#include "command_args.h"
#include "commands.h"
#include "tallyvale/export_format.h"
#include "tallyvale/replace_file.h"
#include "tallyvale/sha256.h"
#include "tallyvale/text.h"

namespace tallyvale::desktop {

// Keys are written in this order, and OrderedJson keeps that order in the JSON the page receives.
OrderedJson to_json(const SaveExportResult& result) {
  OrderedJson json = OrderedJson::object();
  json["format"] = result.format;
  json["outputPath"] = result.output_path;
  json["filename"] = result.filename;
  json["byteSize"] = result.byte_size;
  json["sha256"] = result.sha256;
  json["exportedCount"] = result.exported_count;
  json["totalCount"] = result.total_count;
  return json;
}

Result<SaveExportResult> save_export(std::string_view statement_json, std::string_view format,
                                     std::string_view output_path) {
  // The statement is parsed before anything else, so a malformed statement never reaches the
  // format check or the disk.
  Result<StatementResult> statement = read_statement(statement_json);
  if (!statement) return Failure{"Invalid StatementResult JSON: " + statement.error()};

  // The normalized spelling is used for the parse, the error message and the receipt's format
  // field alike, so the page sees the same spelling in each.
  const std::string normalized = normalize_export_format(format);
  const std::optional<ExportFormat> export_format = parse_export_format(normalized);
  if (!export_format) return Failure{"Unsupported export format '" + normalized + "'"};

  const ExportBinaryResult rendered = render_export(statement.value(), *export_format);
  // A view over the rendered buffer, not a copy: `rendered` must stay alive until the write, size
  // and hash below are done.
  const std::string_view bytes(reinterpret_cast<const char*>(rendered.bytes.data()),
                               rendered.bytes.size());

  // Trimmed here as well as in native_save_export, so the path checked against the user's choice
  // is the path written.
  const std::string target_text(text::trim(output_path));
  const std::filesystem::path target(target_text);
  const std::filesystem::path parent = target.parent_path();
  // A bare file name has an empty parent and is written relative to the current directory, with no
  // folders created.
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return Failure{"Failed to create parent directory: " + ec.message()};
  }

  Result<bool> written = replace_file(target, bytes);
  if (!written) {
    return Failure{"Failed to save export to '" + target_text + "': " + written.error()};
  }

  return SaveExportResult{
      .format = normalized,
      .output_path = target_text,
      .filename = rendered.filename,
      .byte_size = bytes.size(),
      .sha256 = to_hex(sha256(bytes)),
      .exported_count = rendered.exported_count,
      .total_count = rendered.total_count,
  };
}

// Arguments are checked in order (statementJson, format, outputPath), and the first one missing
// ends the call with its message.
Result<OrderedJson> native_save_export(const nlohmann::json& json_args, CommandContext& context) {
  Result<CommandArgs> args = CommandArgs::of("native_save_export", json_args);
  if (!args) return Failure{args.error()};
  Result<std::string> statement_json = args.value().required_string("statementJson");
  if (!statement_json) return Failure{statement_json.error()};
  Result<std::string> format = args.value().required_string("format");
  if (!format) return Failure{format.error()};
  Result<std::string> output_path = args.value().required_string("outputPath");
  if (!output_path) return Failure{output_path.error()};
  // Only the file the user chose in the save dialog is written, checked as save_export will
  // take the path: the page alone cannot name a target.
  const std::string_view target = text::trim(output_path.value());
  if (!context.chosen_paths.may_write(target)) return Failure{refused_write_message(target)};

  // The untrimmed path is passed on; save_export trims it to the same text that was checked above.
  Result<SaveExportResult> saved =
      save_export(statement_json.value(), format.value(), output_path.value());
  if (!saved) return Failure{saved.error()};
  return to_json(saved.value());
}

}  // namespace tallyvale::desktop
