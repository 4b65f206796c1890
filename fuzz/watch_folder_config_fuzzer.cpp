// The Watch Folder configuration as the desktop app reads it: JSON text through the strict
// reader, then the configuration reader, which gives a configuration or a message.
#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "tallyvale/records_json.h"
#include "tallyvale/watch_folder_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallyvale;
  const Result<nlohmann::json> value = parse_json_strict(fuzz::as_text(data, size));
  if (!value) return 0;
  const Result<WatchFolderConfig> config = watch_folder_config_from_json(value.value());
  if (!config) fuzz::require(config.error().starts_with("config"), "a message without its key");
  return 0;
}
