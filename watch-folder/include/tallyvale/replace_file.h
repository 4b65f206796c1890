// Files written for users (exports, the manifest): replaced whole through a uniquely named
// temporary file beside them, so a crash or a full disk never leaves a good file truncated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "tallyvale/result.h"

namespace tallyvale {

// Writes `bytes` into a temporary file created exclusively in the target's folder (so two
// writers never share one), flushes it and renames it over `target`. A symbolic link keeps
// pointing at the replaced file and a device or pipe is written in place. A folder that refuses
// new files fails the write and leaves the old file whole; the process umask is never changed.
// The failure is the system's description of the cause; the caller names the path.
Result<bool> replace_file(const std::filesystem::path& target, std::span<const uint8_t> bytes);

inline Result<bool> replace_file(const std::filesystem::path& target, std::string_view text) {
  return replace_file(target,
                      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace tallyvale
