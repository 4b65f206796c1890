// The dispatcher without a window: each command's arguments, failures and replies. Dialogs and
// span sources are stand-ins; the real acquisition runs where a test says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands.h"
#include "desktop_test_support.h"
#include "runtime_info.h"

namespace tallyvale::desktop {
namespace {

using testing::ScriptedDialogs;

Result<OrderedJson> call(std::string_view name, const std::string& args, CommandContext& context) {
  return dispatch(name, std::string_view(args), context);
}

std::string reply_text(const Result<OrderedJson>& reply) {
  return reply.ok() ? write_json(reply.value()) : "error: " + reply.error();
}

TEST(Commands, TheTableHasTheElevenNames) {
  std::vector<std::string> names;
  for (const CommandSpec& spec : command_table())
    names.emplace_back(spec.name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "desktop_runtime_info", "pick_pdf_file", "pick_directory", "pick_save_path",
                       "native_parse_and_reconcile", "native_ocr_pdf_spans", "native_save_export",
                       "watch_folder_process_once", "start_watch_folder", "stop_watch_folder",
                       "get_watch_folder_status"}));
  // Dialogs stay on the window's thread; everything that may take long goes to the worker.
  for (const CommandSpec& spec : command_table()) {
    SCOPED_TRACE(spec.name);
    const bool window = spec.name == "desktop_runtime_info" || spec.name.starts_with("pick_");
    EXPECT_EQ(spec.thread, window ? CommandThread::kWindow : CommandThread::kWorker);
  }
}

TEST(Commands, RuntimeInfoNamesTheBuild) {
  CommandContext context;
  const std::string expected =
      std::string(R"x({"appName":"Tallyvale","version":"0.1.0",)x") +
      R"x("engineVersion":"statement-core/0.1.0 (Native Desktop)","os":"linux","arch":")x" +
      std::string(target_arch()) + R"x(","ocrEngine":"Local Tesseract TSV (Configurable Path)"})x";
  EXPECT_EQ(reply_text(call("desktop_runtime_info", "{}", context)), expected);
}

TEST(Commands, ChannelFailuresNameTheCommandAndTheArgument) {
  struct Case {
    std::string name;
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"open_everything", "{}", "Unrecognised command 'open_everything'"},
      {"pick_directory", "[]",
       "Command pick_directory: arguments must be a JSON object, found array"},
      {"pick_directory", R"({"title":7})",
       "Command pick_directory: argument 'title' must be a string or null, found number"},
      {"pick_save_path", R"({"extension":"qbo"})",
       "Command pick_save_path: missing required argument 'defaultFilename'"},
      {"pick_save_path", R"({"defaultFilename":"a.qbo","extension":null})",
       "Command pick_save_path: missing required argument 'extension'"},
      {"start_watch_folder", "{}",
       "Command start_watch_folder: missing required argument 'config'"},
      {"stop_watch_folder", "{}", "Watch Folder is not available yet in this build"},
      {"get_watch_folder_status", "{}", "Watch Folder is not available yet in this build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.args);
    CommandContext context;
    EXPECT_EQ(reply_text(call(c.name, c.args, context)), "error: " + c.message);
  }
}

TEST(Commands, ArgumentsAreReadStrictly) {
  CommandContext context;
  const Result<OrderedJson> reply = call("pick_directory", R"({"title":"a","title":"b"})", context);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().rfind("Command pick_directory: arguments are not valid JSON: ", 0), 0u)
      << reply.error();
}

TEST(Commands, DialogsAskWithTheirTextsAndReplyPathOrNull) {
  struct Case {
    std::string name;
    std::string args;
    std::optional<std::string> answer;
    ScriptedDialogs::Request request;
    std::string reply;
  };
  const Case cases[] = {
      {"pick_pdf_file",
       "{}",
       "/home/u/jan.pdf",
       {"open", "Select Local Bank Statement PDF", "", {"PDF Bank Statement", "pdf"}},
       R"("/home/u/jan.pdf")"},
      {"pick_pdf_file",
       "{}",
       std::nullopt,
       {"open", "Select Local Bank Statement PDF", "", {"PDF Bank Statement", "pdf"}},
       "null"},
      {"pick_directory",
       R"({"title":"Select Output Folder"})",
       "/srv/out",
       {"folder", "Select Output Folder", "", {}},
       R"("/srv/out")"},
      {"pick_directory",
       R"({"title":null})",
       std::nullopt,
       {"folder", std::nullopt, "", {}},
       "null"},
      {"pick_directory", "{}", std::nullopt, {"folder", std::nullopt, "", {}}, "null"},
      {"pick_save_path",
       R"({"defaultFilename":"jan.qbo","extension":".qbo"})",
       "/home/u/jan_final.qbo",
       {"save", "Save Reconciled Accounting Export", "jan.qbo", {"QBO File", "qbo"}},
       R"("/home/u/jan_final.qbo")"},
      {"pick_save_path",
       R"({"defaultFilename":"jan.qbo","extension":"qbo"})",
       std::nullopt,
       {"save", "Save Reconciled Accounting Export", "jan.qbo", {"QBO File", "qbo"}},
       "null"},
      {"pick_save_path",
       R"({"defaultFilename":"jan.csv","extension":"..csv"})",
       "/x.CSV",  // the chosen path is not altered
       {"save", "Save Reconciled Accounting Export", "jan.csv", {"CSV File", "csv"}},
       R"("/x.CSV")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.args);
    ScriptedDialogs dialogs;
    dialogs.answer = c.answer;
    CommandContext context;
    context.dialogs = &dialogs;
    EXPECT_EQ(reply_text(call(c.name, c.args, context)), c.reply);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const ScriptedDialogs::Request& asked = dialogs.requests.front();
    EXPECT_EQ(asked.kind, c.request.kind);
    EXPECT_EQ(asked.title, c.request.title);
    EXPECT_EQ(asked.suggested_name, c.request.suggested_name);
    EXPECT_EQ(asked.filter.name, c.request.filter.name);
    EXPECT_EQ(asked.filter.extension, c.request.filter.extension);
  }
}

TEST(Commands, WatchFolderIsNotAvailableYet) {
  CommandContext context;
  for (const std::string_view name : {"watch_folder_process_once", "start_watch_folder"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(reply_text(call(name, R"({"config":{}})", context)),
              "error: Watch Folder is not available yet in this build");
  }
}

}  // namespace
}  // namespace tallyvale::desktop
