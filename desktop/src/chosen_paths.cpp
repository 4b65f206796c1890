// Chosen paths: normalised once when chosen and again when asked about.
#include "chosen_paths.h"

#include <system_error>

namespace tallyvale::desktop {

namespace {

// Absolute, with symbolic links, "." and ".." resolved through the folders that exist (a save
// target usually does not exist yet). Resolving instead of only tidying the text matters for
// "..": "/home/u/link/../x" is not "/home/u/x" when link points elsewhere.
std::filesystem::path normalized(std::string_view text) {
  const std::filesystem::path path{std::string(text)};
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return {};
  std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, ec);
  // A folder on the way that cannot be searched: the file cannot be opened either, so the
  // tidied text is as good a name for it as any.
  if (ec) return absolute.lexically_normal();
  return resolved;
}

void add(std::set<std::filesystem::path>& chosen, std::string_view path) {
  if (path.empty()) return;
  std::filesystem::path normal = normalized(path);
  if (!normal.empty()) chosen.insert(std::move(normal));
}

bool contains(const std::set<std::filesystem::path>& chosen, std::string_view path) {
  if (path.empty()) return false;
  const std::filesystem::path normal = normalized(path);
  return !normal.empty() && chosen.contains(normal);
}

}  // namespace

void ChosenPaths::choose_read(std::string_view path) {
  add(readable_, path);
}

void ChosenPaths::choose_write(std::string_view path) {
  add(writable_, path);
}

bool ChosenPaths::may_read(std::string_view path) const {
  return contains(readable_, path);
}

bool ChosenPaths::may_write(std::string_view path) const {
  return contains(writable_, path);
}

void SharedChosenPaths::choose_read(std::string_view path) {
  const std::lock_guard<std::mutex> guard(lock_);
  paths_.choose_read(path);
}

void SharedChosenPaths::choose_write(std::string_view path) {
  const std::lock_guard<std::mutex> guard(lock_);
  paths_.choose_write(path);
}

bool SharedChosenPaths::may_read(std::string_view path) const {
  const std::lock_guard<std::mutex> guard(lock_);
  return paths_.may_read(path);
}

bool SharedChosenPaths::may_write(std::string_view path) const {
  const std::lock_guard<std::mutex> guard(lock_);
  return paths_.may_write(path);
}

std::string refused_read_message(std::string_view path) {
  return "Refused to read '" + std::string(path) +
         "': the app reads only a PDF chosen in its open dialog";
}

std::string refused_write_message(std::string_view path) {
  return "Refused to save export to '" + std::string(path) +
         "': the app writes only to a file chosen in its save dialog";
}

}  // namespace tallyvale::desktop
