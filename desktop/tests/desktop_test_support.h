// Helpers for the desktop tests beyond the shared scratch folder: a scoped TMPDIR, dialogs that
// answer from a script, and a small statement to export.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "platform.h"
#include "scratch.h"
#include "statement_builder.h"
#include "tallyvale/parse.h"
#include "tallyvale/records_json.h"

namespace tallyvale::testing {

// Points TMPDIR somewhere else for the length of a scope.
class ScopedTmpdir : public ScopedEnv {
 public:
  explicit ScopedTmpdir(const std::filesystem::path& folder)
      : ScopedEnv("TMPDIR", folder.string()) {}
};

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Dialogs that record what they were asked and answer with a fixed choice.
class ScriptedDialogs final : public desktop::Dialogs {
 public:
  struct Request {
    std::string kind;
    std::optional<std::string> title;
    std::string suggested_name;
    desktop::FileFilter filter;
  };

  std::optional<std::string> answer;
  std::vector<Request> requests;

  std::optional<std::string> open_file(std::string_view title,
                                       const desktop::FileFilter& filter) override {
    requests.push_back({"open", std::string(title), "", filter});
    return answer;
  }
  std::optional<std::string> choose_folder(std::optional<std::string_view> title) override {
    requests.push_back(
        {"folder", title ? std::optional<std::string>(*title) : std::nullopt, "", {}});
    return answer;
  }
  std::optional<std::string> save_file(std::string_view title, std::string_view suggested_name,
                                       const desktop::FileFilter& filter) override {
    requests.push_back({"save", std::string(title), std::string(suggested_name), filter});
    return answer;
  }
};

// The user chooses `path` in the dialog that `command` shows, as the page has them do before
// a file is read or written.
inline void choose_in_dialog(desktop::CommandContext& context, std::string_view command,
                             const nlohmann::json& args, const std::string& path) {
  ScriptedDialogs dialogs;
  dialogs.answer = path;
  desktop::Dialogs* const previous = std::exchange(context.dialogs, &dialogs);
  const Result<OrderedJson> reply = desktop::dispatch(command, args, context);
  context.dialogs = previous;
  if (!reply.ok() || reply.value() != path) {
    throw std::runtime_error(std::string(command) + " did not answer " + path);
  }
}

inline void choose_in_open_dialog(desktop::CommandContext& context, const std::string& path) {
  choose_in_dialog(context, "pick_pdf_file", nlohmann::json::object(), path);
}

inline void choose_in_save_dialog(desktop::CommandContext& context, const std::string& path) {
  choose_in_dialog(context, "pick_save_path",
                   {{"defaultFilename", "jan.qbo"}, {"extension", "qbo"}}, path);
}

// A reconciled three-row statement of "jan.pdf" as the page would send it.
inline StatementResult small_statement() {
  StatementResult statement;
  statement.metadata.file_name = "jan.pdf";
  statement.metadata.period_start = "2026-01-01";
  statement.metadata.period_end = "2026-01-31";
  statement.metadata.beginning_balance_cents = 100000;
  statement.metadata.ending_balance_cents = 100000 + 250000 - 4500 - 12000;
  statement.metadata.page_count = 1;
  statement.transactions = {make_transaction(250000), make_transaction(-4500),
                            make_transaction(-12000)};
  statement.transactions[0].description = "Client payment";
  statement.transactions[1].description = "Amazon Web Services";
  statement.transactions[2].description = "Office rent";
  number_transactions(statement.transactions);
  return reconcile_statement(statement);
}

inline std::string small_statement_json() {
  return write_json(to_json(small_statement()));
}

}  // namespace tallyvale::testing
