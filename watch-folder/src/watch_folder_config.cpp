/*
 * Builds a WatchFolderConfig from a JSON object, checking members one at a time in a fixed order
 * and returning the first problem found. Each problem is a message prefixed with the member's path
 * under "config". The two folders are required strings. The export formats, Tesseract path and
 * poll interval replace their defaults only when present, and the three reading choices go through
 * the engine's own parsers. Members that are never looked up are never read, so unknown ones pass.
 */
#include "tallyvale/watch_folder_config.h"

#include <string_view>

namespace tallyvale {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kPath = "config";

Failure problem(std::string_view key, std::string_view what) {
  // For example, problem("outputDir", "required key is missing") gives "config.outputDir: required
  // key is missing".
  return Failure{std::string(kPath) + "." + std::string(key) + ": " + std::string(what)};
}

Failure wrong_type(std::string_view key, std::string_view expected, const Json& found) {
  return problem(key, "expected " + std::string(expected) + ", found " + found.type_name());
}

Result<std::string> required_string(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end()) return problem(key, "required key is missing");
  if (!it->is_string()) return wrong_type(key, "a string", *it);
  return it->get<std::string>();
}

// A reading choice: absent or null is detect; a string the engine does not take fails with the
// engine's message under the member's name.
template <class T>
Result<std::optional<T>> optional_choice(const Json& object, std::string_view key,
                                         Result<T> (*parse)(std::string_view)) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<T>{};
  if (!it->is_string()) return wrong_type(key, "a string or null", *it);
  Result<T> parsed = parse(it->get_ref<const std::string&>());
  if (!parsed) return problem(key, parsed.error());
  return std::optional<T>{parsed.value()};
}

}  // namespace

Result<WatchFolderConfig> watch_folder_config_from_json(const Json& value) {
  if (!value.is_object()) {
    return Failure{std::string(kPath) + ": expected an object, found " + value.type_name()};
  }
  WatchFolderConfig config;
  // inboxDir is checked first, so when both folders are missing, only inboxDir is reported.
  Result<std::string> inbox = required_string(value, "inboxDir");
  if (!inbox) return Failure{inbox.error()};
  config.inbox_dir = std::move(inbox.value());
  Result<std::string> output = required_string(value, "outputDir");
  if (!output) return Failure{output.error()};
  config.output_dir = std::move(output.value());

  // null means absent, as everywhere in the command channel: the default formats stay.
  if (const auto it = value.find("exportFormats"); it != value.end() && !it->is_null()) {
    if (!it->is_array()) return wrong_type("exportFormats", "an array or null", *it);
    // Cleared only once the value is known to be an array; an empty array then leaves an empty
    // list, which the batch treats as QBO and the audit workbook.
    config.export_formats.clear();
    for (std::size_t i = 0; i < it->size(); ++i) {
      const Json& item = (*it)[i];
      const std::string key = "exportFormats[" + std::to_string(i) + "]";
      // The index is in the message: a number third in the list gives "config.exportFormats[2]:
      // expected a string, found number". Identifiers are not checked against the known formats
      // here.
      if (!item.is_string()) return wrong_type(key, "a string", item);
      config.export_formats.push_back(item.get<std::string>());
    }
  }
  if (const auto it = value.find("tesseractPath"); it != value.end() && !it->is_null()) {
    if (!it->is_string()) return wrong_type("tesseractPath", "a string or null", *it);
    config.tesseract_path = it->get<std::string>();
  }
  if (const auto it = value.find("pollIntervalMs"); it != value.end()) {
    // Unlike the other optional members, null is not accepted here: it fails as a wrong type, as
    // does 2500.0.
    if (!it->is_number_integer()) return wrong_type("pollIntervalMs", "an integer", *it);
    // A negative integer such as -1 is an integer but not unsigned, so it fails as out of range
    // rather than wrapping.
    if (!it->is_number_unsigned()) return problem("pollIntervalMs", "integer out of range");
    config.poll_interval_ms = it->get<uint64_t>();
  }

  auto locale = optional_choice<ReadingLocale>(value, "locale", parse_locale_choice);
  if (!locale) return Failure{locale.error()};
  config.choices.locale = locale.value();
  auto type = optional_choice<StatementType>(value, "statementType", parse_statement_type_choice);
  if (!type) return Failure{type.error()};
  config.choices.statement_type = type.value();
  auto profile = optional_choice<BankProfile>(value, "profile", parse_profile_choice);
  if (!profile) return Failure{profile.error()};
  config.choices.profile = profile.value();
  return config;
}

}  // namespace tallyvale
