// What the user asks of the Watch Folder: which folders, which exports, which Tesseract, and
// how often to look.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tallyvale/result.h"

namespace tallyvale {

struct WatchFolderConfig {
  std::string inbox_dir;
  std::string output_dir;                                  // created when missing
  std::vector<std::string> export_formats{"qbo", "xlsx"};  // identifiers, in write order
  std::optional<std::string> tesseract_path;
  uint64_t poll_interval_ms = 2500;
};

// inboxDir and outputDir are required; a member of the wrong type fails with a message naming
// it ("config.pollIntervalMs: expected an integer, found string"). Unknown members are ignored;
// duplicated keys are the JSON reader's to reject.
Result<WatchFolderConfig> watch_folder_config_from_json(const nlohmann::json& value);

}  // namespace tallyvale
