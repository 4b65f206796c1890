/*
 * Makes a private, uniquely named folder under the system temporary directory and deletes it, with
 * everything inside, when its WorkFolder goes away. create takes the parent from the environment
 * and tries names built from the prefix and the clock in nanoseconds until mkdir succeeds. A
 * moved-from WorkFolder keeps an empty path, so only the last owner removes the folder.
 */
#include "tallyvale/work_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

namespace tallyvale {

namespace {

constexpr int kCreateAttempts = 100;

std::string nanoseconds_since_epoch() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return std::to_string(ns > 0 ? ns : 0);
}

}  // namespace

std::filesystem::path temporary_folder() {
  // The first variable that is set and not empty wins, so TMPDIR takes precedence over the rest.
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/tmp";
}

Result<WorkFolder> WorkFolder::create(std::string_view prefix) {
  const std::filesystem::path parent = temporary_folder();
  std::error_code ignored;
  std::filesystem::create_directories(parent, ignored);  // a failure shows in mkdir below
  int error = EEXIST;
  // Only a name clash leads to another try. Any other mkdir error, such as EACCES, ends the loop
  // at once and is the one reported; a hundred clashes in a row report EEXIST.
  for (int attempt = 0; attempt < kCreateAttempts && error == EEXIST; ++attempt) {
    std::filesystem::path path = parent / (std::string(prefix) + nanoseconds_since_epoch());
    // mkdir fails on an existing name, so the folder is ours alone, never one planted earlier.
    if (::mkdir(path.c_str(), 0700) == 0) return WorkFolder(std::move(path));
    error = errno;
  }
  return Failure{std::generic_category().message(error)};
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept : path_(std::move(other.path_)) {
  other.path_.clear();
}

WorkFolder::~WorkFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tallyvale
