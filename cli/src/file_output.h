// Files the tool writes for users: replaced whole through a temporary file beside them, so a
// full disk or a crash never leaves a good earlier file truncated.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tallyvale::cli {

// Writes `bytes` to `target`; a failure message naming the path and cause, or none. A symbolic
// link keeps pointing at the replaced file; a device or pipe is written in place, and so is a
// file in a folder that refuses new files.
std::optional<std::string> save_replacing(const std::string& target,
                                          std::span<const uint8_t> bytes);

}  // namespace tallyvale::cli
