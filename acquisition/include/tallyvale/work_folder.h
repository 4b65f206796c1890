// A private folder in the system's temporary folder that lives exactly as long as its owner:
// created exclusively with mode 0700 and removed with its contents on every way out.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "tallyvale/result.h"

namespace tallyvale {

class WorkFolder {
 public:
  // "{temp}/{prefix}{nanoseconds since 1970}", a fresh name whenever one is taken. Fails with
  // the operating system's description of the problem.
  static Result<WorkFolder> create(std::string_view prefix);

  WorkFolder(WorkFolder&& other) noexcept;
  WorkFolder& operator=(WorkFolder&&) = delete;
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder();  // removes the folder; errors while removing are ignored

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit WorkFolder(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
};

// The system's temporary folder: TMPDIR (or TMP, TEMP, TEMPDIR) when set, else /tmp.
std::filesystem::path temporary_folder();

}  // namespace tallyvale
