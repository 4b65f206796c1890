// Argument decoding for the command channel.
#include "command_args.h"

#include "tallyvale/records_json.h"

namespace tallyvale::desktop {

namespace {

constexpr std::string_view kPdfBase64Key = "pdfBytesBase64";
// The limits as the messages name them.
constexpr std::string_view kTextLimit = "the limit of 256 MiB";
constexpr std::string_view kPdfBase64Limit =
    "the limit of 1431655768 characters (a 1 GiB PDF in base64)";
// Ties the constants to the message texts, so changing either limit stops the build until the
// messages match. The base64 limit rounds up to whole 4-character groups: 1073741824 bytes give
// 357913942 groups, 1431655768 characters.
static_assert(kMaxTextArgumentBytes == 268435456 && kMaxPdfBase64Bytes == 1431655768,
              "the messages name the limits");

}  // namespace

// The result keeps a pointer to `args`, not a copy, so `args` must outlive it.
Result<CommandArgs> CommandArgs::of(std::string_view command, const nlohmann::json& args) {
  if (!args.is_object()) {
    return Failure{"Command " + std::string(command) + ": arguments must be a JSON object, found " +
                   args.type_name()};
  }
  return CommandArgs(command, args);
}

// A JSON null counts as absent, so optional getters read it as not given and required ones report
// it missing.
const nlohmann::json* CommandArgs::find(std::string_view key) const {
  const auto it = args_->find(key);
  return (it == args_->end() || it->is_null()) ? nullptr : &*it;
}

Failure CommandArgs::missing(std::string_view key) const {
  return Failure{"Command " + command_ + ": missing required argument '" + std::string(key) + "'"};
}

Failure CommandArgs::wrong_type(std::string_view key, std::string_view expected,
                                const nlohmann::json& found) const {
  return Failure{"Command " + command_ + ": argument '" + std::string(key) + "' must be " +
                 std::string(expected) + ", found " + found.type_name()};
}

Result<std::string> CommandArgs::text(std::string_view key, const nlohmann::json& value) const {
  // Callers check is_string() first; get_ref reaches the stored string without copying it, and a
  // copy is made only when it is returned within the limit.
  const std::string& given = value.get_ref<const nlohmann::json::string_t&>();
  const bool is_pdf = key == kPdfBase64Key;
  // The limit counts bytes of the UTF-8 text, and only the exact key pdfBytesBase64 gets the
  // larger one.
  const std::size_t limit = is_pdf ? kMaxPdfBase64Bytes : kMaxTextArgumentBytes;
  if (given.size() > limit) {
    return Failure{"Command " + command_ + ": argument '" + std::string(key) + "' is longer than " +
                   (is_pdf ? std::string(kPdfBase64Limit) : std::string(kTextLimit))};
  }
  return given;
}

// Checks in order: absent or null, then type, then length, so each failure names the first rule
// the value breaks.
Result<std::string> CommandArgs::required_string(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) return missing(key);
  if (!value->is_string()) return wrong_type(key, "a string", *value);
  return text(key, *value);
}

Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) return std::optional<std::string>();
  if (!value->is_string()) return wrong_type(key, "a string or null", *value);
  Result<std::string> given = text(key, *value);
  // Rewrapped because the failure must travel as the optional-valued result type.
  if (!given) return Failure{given.error()};
  return std::optional<std::string>(std::move(given).value());
}

Result<bool> CommandArgs::optional_flag(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) return false;
  if (!value->is_boolean()) return wrong_type(key, "a boolean or null", *value);
  return value->get<bool>();
}

Result<std::optional<std::vector<PageSpan>>> CommandArgs::optional_spans(
    std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) return std::optional<std::vector<PageSpan>>();
  // The array check comes first; element errors from page_spans_from_json are then prefixed with
  // the command and key.
  if (!value->is_array()) return wrong_type(key, "an array of PageSpan or null", *value);
  Result<std::vector<PageSpan>> spans = page_spans_from_json(*value);
  if (!spans) {
    return Failure{"Command " + command_ + ": argument '" + std::string(key) +
                   "' is not a list of PageSpan: " + spans.error()};
  }
  return std::optional<std::vector<PageSpan>>(std::move(spans).value());
}

Result<ReadingChoices> CommandArgs::reading_choices() const {
  // Reads the whole argument object rather than one key; only the command name is added to its
  // failure.
  Result<ReadingChoices> choices = reading_choices_from_json(*args_);
  if (!choices) return Failure{"Command " + command_ + ": " + choices.error()};
  return choices;
}

Result<nlohmann::json> CommandArgs::required_object(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (value == nullptr) return missing(key);
  if (!value->is_object()) return wrong_type(key, "an object", *value);
  // Returns a copy, which stays valid after the argument object is gone.
  return *value;
}

}  // namespace tallyvale::desktop
