// Dialogs answered line by line from a file the test writes, with every question recorded.
#include "answer_file_dialogs.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tallyvale/replace_file.h"
#include "tallyvale/text.h"

namespace tallyvale::desktop {

namespace {

// Starts every line this file writes to diagnostics.
constexpr std::string_view kDiagnosticPrefix = "Tallyvale Desktop: ";

// Reads raw bytes; errno is read right after a failed open or read and turned into text, as in
// "cannot read it: No such file or directory".
Result<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Failure{"cannot read it: " + std::generic_category().message(errno)};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching end of file sets only eof and fail, so bad marks a real read error.
  if (in.bad()) return Failure{"cannot read it: " + std::generic_category().message(errno)};
  return bytes;
}

OrderedJson filter_json(const FileFilter& filter) {
  // A filter without an extension is not added to the real dialog either.
  if (filter.extension.empty()) return nullptr;
  OrderedJson json = OrderedJson::object();
  json["name"] = filter.name;
  json["extension"] = filter.extension;
  return json;
}

// OrderedJson keeps keys in insertion order, so a record lists dialog, title, suggestedName and
// filter, then the answer and error added later; an absent title or name becomes null.
OrderedJson question(std::string_view dialog, std::optional<std::string_view> title,
                     std::optional<std::string_view> suggested_name, OrderedJson filter) {
  OrderedJson json = OrderedJson::object();
  json["dialog"] = dialog;
  json["title"] = title ? OrderedJson(*title) : OrderedJson(nullptr);
  json["suggestedName"] = suggested_name ? OrderedJson(*suggested_name) : OrderedJson(nullptr);
  json["filter"] = std::move(filter);
  return json;
}

}  // namespace

// Takes the first line as one answer. For "/tmp/a.pdf\r\n/tmp/b\n" the path is "/tmp/a.pdf" and
// rest is "/tmp/b\n"; with no newline the whole text is the line and rest is empty. An empty line
// is a cancel that still uses up its line.
Result<TakenAnswer> take_dialog_answer(std::string_view text) {
  if (text.empty()) return Failure{"no answer is left"};
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  const std::string_view rest = end == std::string_view::npos ? "" : text.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return TakenAnswer{.path = std::nullopt, .rest = std::string(rest)};
  if (!text::is_valid_utf8(line) || line.find('\0') != std::string_view::npos) {
    return Failure{"the answer is not UTF-8 text"};
  }
  // Only a leading slash is checked, so a relative path fails here.
  if (line.front() != '/') {
    return Failure{"the answer '" + std::string(line) + "' is not an absolute path"};
  }
  return TakenAnswer{.path = std::string(line), .rest = std::string(rest)};
}

// Appends to the whole file name: answers.txt gives answers.txt.asked in the same folder.
std::filesystem::path asked_log_path(const std::filesystem::path& answers_file) {
  std::filesystem::path log = answers_file;
  log += ".asked";
  return log;
}

AnswerFileDialogs::AnswerFileDialogs(std::filesystem::path answers_file, std::ostream& diagnostics)
    : answers_file_(std::move(answers_file)), diagnostics_(diagnostics) {
  // Absolute now, so that the files stay the same whatever happens to the working folder.
  std::error_code ec;
  // An empty path stays empty, which take_answer reports as a missing answers file.
  if (answers_file_.empty()) return;
  std::filesystem::path absolute = std::filesystem::absolute(answers_file_, ec);
  // If absolute fails, the path is kept as given.
  if (!ec) answers_file_ = std::move(absolute);
}

std::optional<std::string> AnswerFileDialogs::open_file(std::string_view title,
                                                        const FileFilter& filter) {
  return answer(question("open_file", title, std::nullopt, filter_json(filter)));
}

// A folder choice has no filter, so its record carries null.
std::optional<std::string> AnswerFileDialogs::choose_folder(std::optional<std::string_view> title) {
  return answer(question("choose_folder", title, std::nullopt, nullptr));
}

std::optional<std::string> AnswerFileDialogs::save_file(std::string_view title,
                                                        std::string_view suggested_name,
                                                        const FileFilter& filter) {
  return answer(question("save_file", title, suggested_name, filter_json(filter)));
}

// Reads the whole file, takes its first line and writes back the rest before returning the path; a
// failure before the rewrite leaves the file as it was, and every failure names the file.
Result<std::optional<std::string>> AnswerFileDialogs::take_answer() {
  if (answers_file_.empty()) return Failure{"no answers file follows --dialog-answers"};
  const std::string where = "the answers file " + answers_file_.string();
  Result<std::string> text = read_whole_file(answers_file_);
  if (!text) return Failure{where + ": " + text.error()};
  Result<TakenAnswer> taken = take_dialog_answer(text.value());
  if (!taken) return Failure{where + ": " + taken.error()};
  // The answer counts only once it is gone from the file: never the same answer twice.
  Result<bool> rewritten = replace_file(answers_file_, taken.value().rest);
  if (!rewritten) return Failure{where + ": cannot rewrite it: " + rewritten.error()};
  return taken.value().path;
}

// Any failure counts as a cancel: the caller gets no path, while the record keeps the error text.
std::optional<std::string> AnswerFileDialogs::answer(OrderedJson record) {
  Result<std::optional<std::string>> taken = take_answer();
  const std::optional<std::string> path = taken ? taken.value() : std::nullopt;
  record["answer"] = path ? OrderedJson(*path) : OrderedJson(nullptr);
  record["error"] = taken ? OrderedJson(nullptr) : OrderedJson(taken.error());
  // Titles and names come from the page as JSON text, but the record never throws on them.
  const std::string line = record.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);

  if (!answers_file_.empty()) {
    // One JSON line per question, appended; the log is opened anew for each question.
    std::ofstream log(asked_log_path(answers_file_), std::ios::binary | std::ios::app);
    log << line << "\n";
    log.flush();
    // A log that cannot be written is only reported; the answer is still returned.
    if (!log) {
      diagnostics_ << kDiagnosticPrefix << "cannot record a dialog's question in "
                   << asked_log_path(answers_file_).string() << "\n";
    }
  }
  if (taken) {
    diagnostics_ << kDiagnosticPrefix << "dialog answered from a file: " << line << "\n";
  } else {
    // The title is dumped as JSON, so it shows quoted, or as null when absent.
    diagnostics_ << kDiagnosticPrefix << "dialog " << record["dialog"].get<std::string>() << " "
                 << record["title"].dump(-1, ' ', false, OrderedJson::error_handler_t::replace)
                 << " cancelled: " << taken.error() << "\n";
  }
  // Flushed so the lines appear at once, even if the process ends soon after.
  diagnostics_.flush();
  return path;
}

}  // namespace tallyvale::desktop
