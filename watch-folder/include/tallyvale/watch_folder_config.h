// What the user asks of the Watch Folder: which folders, which exports, which Tesseract, how
// often to look, and how to read the statements when detection guesses wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tallyvale/reading_choices.h"
#include "tallyvale/result.h"

namespace tallyvale {

struct WatchFolderConfig {
  std::string inbox_dir;
  std::string output_dir;                                  // created when missing
  std::vector<std::string> export_formats{"qbo", "xlsx"};  // identifiers, in write order
  std::optional<std::string> tesseract_path;
  uint64_t poll_interval_ms = 2500;
  // Locale, statement type and profile for every file; none means detect. The account is
  // never chosen for a whole folder. Initialised, so that designated initialisers may omit it.
  ReadingChoices choices{};
};

// inboxDir and outputDir are required; a member of the wrong type fails with a message naming
// it ("config.pollIntervalMs: expected an integer, found string"), as does a reading choice the
// engine does not take ("config.locale: Invalid locale 'fr': expected ..."). "locale",
// "statementType" and "profile" absent or null mean detect. Unknown members are ignored;
// duplicated keys are the JSON reader's to reject.
Result<WatchFolderConfig> watch_folder_config_from_json(const nlohmann::json& value);

}  // namespace tallyvale
