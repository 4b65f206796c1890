// The file operations the commands need: a private temporary file, removed by a guard.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "tallyvale/result.h"

namespace tallyvale::desktop {

// Nanoseconds since 1970-01-01 UTC on the wall clock; 0 when the clock is earlier.
uint64_t wall_clock_nanoseconds();

// Writes `bytes` to a new file "{prefix}{nanoseconds}{suffix}" in the system's temporary folder,
// created exclusively with mode 0600 (another name is tried if one exists already). The
// failure is the system's description; no partial file is left behind.
Result<std::filesystem::path> write_private_temp_file(std::string_view prefix,
                                                      std::string_view suffix,
                                                      std::string_view bytes);

// Removes the file when the scope ends, whatever way it ends; errors are ignored.
class RemoveFileOnExit {
 public:
  explicit RemoveFileOnExit(std::filesystem::path path) : path_(std::move(path)) {}
  ~RemoveFileOnExit();
  RemoveFileOnExit(const RemoveFileOnExit&) = delete;
  RemoveFileOnExit& operator=(const RemoveFileOnExit&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace tallyvale::desktop
