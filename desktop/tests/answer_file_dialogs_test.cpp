// Dialogs answered from a file: how a line becomes an answer, how the file is used up, what is
// recorded, and that every failure cancels and says why.
#include <gtest/gtest.h>

#include <sstream>

#include "answer_file_dialogs.h"
#include "scratch.h"

namespace tallyvale::desktop {
namespace {

using testing::read_file;
using testing::ScratchFolder;

// Binary mode keeps "\r\n" exactly as written. The temporary stream flushes and closes at the end
// of the statement.
void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// take_dialog_answer takes the first line as the answer and returns the remaining text unchanged.
// "\r\n" counts as one line break, and a missing final newline still ends the answer.
TEST(TakeDialogAnswer, ReadsTheFirstLine) {
  struct Case {
    std::string text;
    std::optional<std::string> path;
    std::string rest;
  };
  // Example: "\n\n" gives no path and leaves "\n", which is the empty, cancelling answer for the
  // next dialog.
  const Case cases[] = {
      {"/in/jan.pdf\n", "/in/jan.pdf", ""},
      {"/in/jan.pdf", "/in/jan.pdf", ""},
      {"/in/jan.pdf\n/out\n", "/in/jan.pdf", "/out\n"},
      {"/in/jan.pdf\r\n/out", "/in/jan.pdf", "/out"},
      // An empty line cancels; the next line waits for the next dialog.
      {"\n", std::nullopt, ""},
      {"\r\n", std::nullopt, ""},
      {"\n/out\n", std::nullopt, "/out\n"},
      {"\n\n", std::nullopt, "\n"},
      // Taken as written: spaces and non-ASCII letters belong to the path.
      {"/My Statements/Relev\u00e9 jan .pdf\n", "/My Statements/Relev\u00e9 jan .pdf", ""},
      {"/\n", "/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<TakenAnswer> taken = take_dialog_answer(c.text);
    ASSERT_TRUE(taken.ok()) << taken.error();
    EXPECT_EQ(taken.value().path, c.path);
    EXPECT_EQ(taken.value().rest, c.rest);
  }
}

// Refusals expected here are: no text at all, a line not starting with '/' (including a leading
// space or '~'), and bytes that are not valid UTF-8. Each error names its cause.
TEST(TakeDialogAnswer, RefusesWhatIsNoAnswer) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The explicit length 12 keeps the embedded NUL in the string, which a plain literal would cut
  // off; such a line is expected to be refused as not UTF-8.
  const Case cases[] = {
      {"", "no answer is left"},
      {"jan.pdf\n/out\n", "the answer 'jan.pdf' is not an absolute path"},
      {" /in/jan.pdf\n", "the answer ' /in/jan.pdf' is not an absolute path"},
      {"~/jan.pdf", "the answer '~/jan.pdf' is not an absolute path"},
      {"/in/\xff.pdf\n", "the answer is not UTF-8 text"},
      {std::string("/in/a\0b.pdf\n", 12), "the answer is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<TakenAnswer> taken = take_dialog_answer(c.text);
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error(), c.message);
  }
}

// Each dialog consumes one line and writes the rest back to the file. The empty third line cancels
// the second choose_folder without any error.
TEST(AnswerFileDialogs, AnswersEachDialogWithTheNextLineAndRecordsTheQuestion) {
  ScratchFolder folder;
  const std::filesystem::path answers = folder / "answers";
  write_text(answers, "/in/jan.pdf\n/inbox\n\n/out/jan-xero.csv\n");
  std::ostringstream diagnostics;
  AnswerFileDialogs dialogs(answers, diagnostics);

  EXPECT_EQ(dialogs.open_file("Select Local Bank Statement PDF", {"PDF Bank Statement", "pdf"}),
            "/in/jan.pdf");
  EXPECT_EQ(read_file(answers), "/inbox\n\n/out/jan-xero.csv\n");
  EXPECT_EQ(dialogs.choose_folder("Choose Inbox"), "/inbox");
  EXPECT_EQ(dialogs.choose_folder(std::nullopt), std::nullopt);
  EXPECT_EQ(
      dialogs.save_file("Save Reconciled Accounting Export", "jan-xero.csv", {"CSV File", "csv"}),
      "/out/jan-xero.csv");
  EXPECT_EQ(read_file(answers), "");

  // Each dialog appends one JSON line to the log file named by asked_log_path. The line holds the
  // dialog kind, title, suggested name, filter, answer and error, with null for anything the
  // dialog lacks.
  EXPECT_EQ(
      read_file(asked_log_path(answers)),
      R"({"dialog":"open_file","title":"Select Local Bank Statement PDF","suggestedName":null,)"
      R"("filter":{"name":"PDF Bank Statement","extension":"pdf"},"answer":"/in/jan.pdf","error":null})"
      "\n"
      R"({"dialog":"choose_folder","title":"Choose Inbox","suggestedName":null,"filter":null,)"
      R"("answer":"/inbox","error":null})"
      "\n"
      R"({"dialog":"choose_folder","title":null,"suggestedName":null,"filter":null,)"
      R"("answer":null,"error":null})"
      "\n"
      R"({"dialog":"save_file","title":"Save Reconciled Accounting Export",)"
      R"("suggestedName":"jan-xero.csv","filter":{"name":"CSV File","extension":"csv"},)"
      R"("answer":"/out/jan-xero.csv","error":null})"
      "\n");
  // A cancel caused by an empty line is an answer, not a failure, so nothing about cancelling
  // reaches diagnostics.
  EXPECT_EQ(diagnostics.str().find("cancelled"), std::string::npos) << diagnostics.str();
}

// The file is rewritten between dialogs, so every dialog must read it afresh rather than reuse
// earlier contents.
TEST(AnswerFileDialogs, TheFileIsReadAnewForEveryDialog) {
  ScratchFolder folder;
  const std::filesystem::path answers = folder / "answers";
  std::ostringstream diagnostics;
  AnswerFileDialogs dialogs(answers, diagnostics);
  for (const std::string path : {"/a.pdf", "/b.pdf", "/c.pdf"}) {
    write_text(answers, path + "\n");
    EXPECT_EQ(dialogs.open_file("Open", {}), path);
  }
}

// Each failure yields nullopt, one diagnostics line naming the dialog, its title and the cause,
// and a log record whose answer is null and whose error is that cause.
TEST(AnswerFileDialogs, WithoutAUsableAnswerTheDialogIsCancelledAndSaysWhy) {
  struct Case {
    std::optional<std::string> file_text;  // nothing: no file
    std::string cause;
    std::string text_after;
  };
  const Case cases[] = {
      {std::nullopt, "cannot read it: No such file or directory", ""},
      {"", "no answer is left", ""},
      // A bad line stays: the next dialog fails on it too.
      {"jan.pdf\n/out\n", "the answer 'jan.pdf' is not an absolute path", "jan.pdf\n/out\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause);
    ScratchFolder folder;
    const std::filesystem::path answers = folder / "answers";
    // With no file_text, no file is created, and reading fails with the system's "No such file or
    // directory" message.
    if (c.file_text) write_text(answers, *c.file_text);
    std::ostringstream diagnostics;
    AnswerFileDialogs dialogs(answers, diagnostics);

    EXPECT_EQ(
        dialogs.save_file("Save Reconciled Accounting Export", "jan.qbo", {"QBO File", "qbo"}),
        std::nullopt);
    // The cause is prefixed with the answers file's path, and that exact text appears in both the
    // diagnostics and the record.
    const std::string message = "the answers file " + answers.string() + ": " + c.cause;
    EXPECT_EQ(diagnostics.str(),
              "Tallyvale Desktop: dialog save_file \"Save Reconciled Accounting Export\" "
              "cancelled: " +
                  message + "\n");
    const OrderedJson record = OrderedJson::parse(read_file(asked_log_path(answers)));
    EXPECT_EQ(record["suggestedName"], "jan.qbo");
    EXPECT_EQ(record["answer"], nullptr);
    EXPECT_EQ(record["error"], message);
    // The answers file is compared only when it exists. When it was never written there is nothing
    // to check.
    if (c.file_text) {
      EXPECT_EQ(read_file(answers), c.text_after);
    }
  }
}

// An empty path stands for the option given without a file. Every dialog then cancels with a
// message naming --dialog-answers.
TEST(AnswerFileDialogs, WithoutAFileEveryDialogIsCancelled) {
  std::ostringstream diagnostics;
  AnswerFileDialogs dialogs("", diagnostics);
  EXPECT_EQ(dialogs.choose_folder("Choose Inbox"), std::nullopt);
  EXPECT_EQ(diagnostics.str(),
            "Tallyvale Desktop: dialog choose_folder \"Choose Inbox\" cancelled: no answers file "
            "follows --dialog-answers\n");
}

// A relative answers path is made absolute against the current directory at construction. The log
// path then appends ".asked" to that full name.
TEST(AnswerFileDialogs, ARelativeFileIsKeptAbsolute) {
  std::ostringstream diagnostics;
  const AnswerFileDialogs dialogs("answers.txt", diagnostics);
  EXPECT_EQ(dialogs.answers_file(), std::filesystem::current_path() / "answers.txt");
  EXPECT_EQ(asked_log_path(dialogs.answers_file()),
            std::filesystem::current_path() / "answers.txt.asked");
}

}  // namespace
}  // namespace tallyvale::desktop
