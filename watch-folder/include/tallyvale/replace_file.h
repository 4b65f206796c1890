// Files written for users (exports, the manifest): replaced whole through a uniquely named
// temporary file beside them, so a crash or a full disk never leaves a good file truncated.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "tallyvale/result.h"

namespace tallyvale {

// Whose name the target is, which decides what a symbolic link or a special file there means.
enum class TargetName {
  // A path the user picked (a save dialog, -o): a link keeps pointing at the file it names,
  // which is the one replaced, and a device or pipe is written in place.
  kUserChosen,
  // A name the program made up in an output folder (exports, the manifest): whatever is found
  // under it, a link or a pipe planted there included, is itself replaced by the new file;
  // nothing outside the folder is ever written.
  kGenerated,
};

// Writes `bytes` into a temporary file created exclusively in the target's folder (so two
// writers never share one), flushes it and renames it over `target`, links and special files
// handled as `name` says. A folder that refuses new files fails the write and leaves the old file
// whole; the process umask is never changed. The failure is the system's description of the
// cause; the caller names the path.
Result<bool> replace_file(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                          TargetName name = TargetName::kUserChosen);

inline Result<bool> replace_file(const std::filesystem::path& target, std::string_view text,
                                 TargetName name = TargetName::kUserChosen) {
  return replace_file(target, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                      name);
}

}  // namespace tallyvale
