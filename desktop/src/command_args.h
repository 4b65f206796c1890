// Decoding of one command's JSON argument object into typed values. Every failure names the
// argument key and the command, and is reported before the command runs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tallyvale/reading_choices.h"
#include "tallyvale/records.h"
#include "tallyvale/result.h"
#include "tallyvale/statement_file.h"

namespace tallyvale::desktop {

// The longest text argument: a statement as JSON stays far below it even at a million rows.
inline constexpr std::size_t kMaxTextArgumentBytes = std::size_t{256} << 20;
// pdfBytesBase64 carries a whole PDF: the base64 form of the largest file that is read at all.
inline constexpr std::size_t kMaxPdfBase64Bytes = (kMaxStatementFileBytes + 2) / 3 * 4;

class CommandArgs {
 public:
  // Fails unless `args` is a JSON object. Keys that no command reads are ignored.
  static Result<CommandArgs> of(std::string_view command, const nlohmann::json& args);

  // Texts longer than kMaxTextArgumentBytes (kMaxPdfBase64Bytes for pdfBytesBase64) are refused
  // with a message that names the limit.
  Result<std::string> required_string(std::string_view key) const;
  // Absent and null both mean "not given".
  Result<std::optional<std::string>> optional_string(std::string_view key) const;
  // Absent and null both read as false.
  Result<bool> optional_flag(std::string_view key) const;
  Result<std::optional<std::vector<PageSpan>>> optional_spans(std::string_view key) const;
  // Present and not null; its content is left to the command.
  Result<nlohmann::json> required_object(std::string_view key) const;
  // "locale", "statementType", "profile" and "account" as the engine reads them
  // (reading_choices_from_json): absent or null means detect.
  Result<ReadingChoices> reading_choices() const;

 private:
  CommandArgs(std::string_view command, const nlohmann::json& args)
      : command_(command), args_(&args) {}

  const nlohmann::json* find(std::string_view key) const;  // null when absent or JSON null
  Failure missing(std::string_view key) const;
  Failure wrong_type(std::string_view key, std::string_view expected,
                     const nlohmann::json& found) const;
  // The text of a string value, or the failure when it is longer than the key's limit.
  Result<std::string> text(std::string_view key, const nlohmann::json& value) const;

  std::string command_;
  const nlohmann::json* args_;
};

}  // namespace tallyvale::desktop
