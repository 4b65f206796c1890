// The files the user chose in this run's dialogs: the only ones the commands read (a statement
// PDF from the open dialog) or write (an export from the save dialog). Choosing a file in the
// dialog is the user's consent; a path that only the page names is refused.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace tallyvale::desktop {

// Paths are UTF-8 text as the dialogs and the page give them. They are compared in absolute
// form with ".", ".." and symbolic links resolved as far as the folders exist, so the same file
// named another way still matches while a different file never does. An empty path is never
// chosen.
class ChosenPaths {
 public:
  void choose_read(std::string_view path);
  void choose_write(std::string_view path);
  bool may_read(std::string_view path) const;
  bool may_write(std::string_view path) const;

 private:
  std::set<std::filesystem::path> readable_;
  std::set<std::filesystem::path> writable_;
};

// The dialog commands choose on the window's thread and the parse, OCR and save commands ask on
// the command worker, so the chosen paths are shared with their lock beside them.
class SharedChosenPaths {
 public:
  void choose_read(std::string_view path);
  void choose_write(std::string_view path);
  bool may_read(std::string_view path) const;
  bool may_write(std::string_view path) const;

 private:
  mutable std::mutex lock_;
  ChosenPaths paths_;
};

// The failures of a command that was given a path the user did not choose.
std::string refused_read_message(std::string_view path);
std::string refused_write_message(std::string_view path);

}  // namespace tallyvale::desktop
