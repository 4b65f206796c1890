// Dialogs answered from a file instead of the screen, for end-to-end tests of the real window.
// Only the command-line option --dialog-answers turns them on; nothing in the page reaches them.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform.h"
#include "tallyvale/records_json.h"
#include "tallyvale/result.h"

namespace tallyvale::desktop {

// The first line of an answers file, and what follows it.
struct TakenAnswer {
  std::optional<std::string> path;  // nothing: the dialog is cancelled
  std::string rest;                 // the file's text after the answer's line
};

// Takes the first line of `text` as a dialog's answer: an absolute path, taken as written, or an
// empty line for a cancel. Lines end with "\n" (a "\r" before it is dropped); the last one may
// end without. Fails when no line is left, or the line is not an absolute UTF-8 path.
Result<TakenAnswer> take_dialog_answer(std::string_view text);

// Where the questions are recorded: the answers file's path with ".asked" added.
std::filesystem::path asked_log_path(const std::filesystem::path& answers_file);

// Every dialog takes the first line of the answers file, read anew at each call, and the file is
// rewritten without that line; a test may write all answers at once or one before each dialog.
// Each call appends one line of JSON to the asked log:
//   {"dialog":"open_file"|"choose_folder"|"save_file","title":text|null,
//    "suggestedName":text|null,"filter":{"name":text,"extension":text}|null,
//    "answer":path|null,"error":message|null}
// and one line to `diagnostics`. A call that finds no usable answer cancels and says why there;
// it never shows a dialog, and a bad line stays in the file.
class AnswerFileDialogs final : public Dialogs {
 public:
  // An empty path stands for an option given without a file: every dialog then cancels.
  AnswerFileDialogs(std::filesystem::path answers_file, std::ostream& diagnostics);

  const std::filesystem::path& answers_file() const { return answers_file_; }

  std::optional<std::string> open_file(std::string_view title, const FileFilter& filter) override;
  std::optional<std::string> choose_folder(std::optional<std::string_view> title) override;
  std::optional<std::string> save_file(std::string_view title, std::string_view suggested_name,
                                       const FileFilter& filter) override;

 private:
  // Answers the question, a record with the keys up to "filter", and records it.
  std::optional<std::string> answer(OrderedJson record);
  Result<std::optional<std::string>> take_answer();

  std::filesystem::path answers_file_;
  std::ostream& diagnostics_;
};

}  // namespace tallyvale::desktop
