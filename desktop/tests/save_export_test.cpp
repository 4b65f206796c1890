// save_export as the command runs it: checks in order, folders, replacement and the receipt.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "commands.h"
#include "desktop_test_support.h"
#include "save_export.h"
#include "tallyvale/sha256.h"

namespace tallyvale::desktop {
namespace {

using testing::choose_in_open_dialog;
using testing::choose_in_save_dialog;
using testing::read_file;
using testing::ScratchFolder;
using testing::small_statement_json;
using testing::write_file;

TEST(SaveExport, WritesEveryFormatAndReportsWhatItWrote) {
  struct Case {
    std::string format;
    std::string reported_format;
    std::string filename;
  };
  const Case cases[] = {
      {"qbo", "qbo", "jan.qbo"},
      {" XLSX ", "xlsx", "jan-audit.xlsx"},
      {"Xero_CSV", "xero_csv", "jan-xero.csv"},
      {"xero", "xero", "jan-xero.csv"},
      {"\tIIF\n", "iif", "jan.iif"},
      {"csv", "csv", "jan.csv"},
      {"standard_csv", "standard_csv", "jan.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ScratchFolder folder;
    // The page chose its own name; the reply still gives the writer's.
    const std::string target = (folder / "chosen_xero.out").string();
    const Result<SaveExportResult> saved = save_export(small_statement_json(), c.format, target);
    ASSERT_TRUE(saved.ok()) << saved.error();
    const std::string written = read_file(target);
    // The format is reported trimmed and in lowercase. For example, " XLSX " reports "xlsx" and
    // "\tIIF\n" reports "iif". Two spellings can reach the same writer and still report different
    // format strings: "xero" and "Xero_CSV" both produce jan-xero.csv.
    EXPECT_EQ(saved.value().format, c.reported_format);
    EXPECT_EQ(saved.value().output_path, target);
    EXPECT_EQ(saved.value().filename, c.filename);
    // Size and hash are compared with the bytes read back from disk, so the receipt has to
    // describe what was actually written.
    EXPECT_EQ(saved.value().byte_size, written.size());
    EXPECT_EQ(saved.value().sha256, to_hex(sha256(written)));
    // The small statement has three transactions, and all three are exported.
    EXPECT_EQ(saved.value().exported_count, 3u);
    EXPECT_EQ(saved.value().total_count, 3u);
    // The folder must hold exactly one entry, so no temporary or extra file may be left beside the
    // target.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"chosen_xero.out"});
  }
}

// The reply goes to the page through dispatch as OrderedJson, so its key order is part of what the
// page receives. items() walks the keys in insertion order.
TEST(SaveExport, TheReplyKeepsItsKeyOrder) {
  ScratchFolder folder;
  CommandContext context;
  // native_save_export writes only to a path answered by this context's save dialog. Without this
  // choice the call would be refused.
  choose_in_save_dialog(context, (folder / "a_xero.csv").string());
  const Result<OrderedJson> reply =
      dispatch("native_save_export",
               nlohmann::json{{"statementJson", small_statement_json()},
                              {"format", "xero"},
                              {"outputPath", (folder / "a_xero.csv").string()}},
               context);
  ASSERT_TRUE(reply.ok()) << reply.error();
  std::vector<std::string> keys;
  for (const auto& item : reply.value().items())
    keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "outputPath", "filename", "byteSize",
                                            "sha256", "exportedCount", "totalCount"}));
  // outputPath ends in a_xero.csv, yet filename still reports the writer's own name.
  EXPECT_EQ(reply.value()["filename"], "jan-xero.csv");
}

// The page names the target of a save, but only a file the user chose in the save dialog of
// this run is written: a statement whose memo holds a key line cannot be planted in
// ~/.ssh/authorized_keys by naming that path.
TEST(SaveExport, TheCommandWritesOnlyWhereTheSaveDialogAnswered) {
  ScratchFolder home;
  const std::filesystem::path keys = home.folder(".ssh") / "authorized_keys";
  write_file(keys, "ssh-ed25519 AAAAC3Nza-own-key user@host\n");
  StatementResult planted = testing::small_statement();
  // The memo begins and ends with a newline, so in a line-based export the key text would sit on a
  // line of its own.
  planted.transactions[0].description = "\nssh-ed25519 AAAAC3Nza-planted-key x@y\n";
  const std::string statement_json = write_json(to_json(planted));
  const std::string chosen = (home / "books" / "jan.qbo").string();
  const std::string key_path = keys.string();

  struct Case {
    std::string name;
    std::string output_path;
    std::string message;  // empty: written
  };
  // The refusal quotes the path exactly as the page sent it, without trimming or resolving "..".
  const std::string refused_keys = "Refused to save export to '" + key_path +
                                   "': the app writes only to a file chosen in its save dialog";
  const Case cases[] = {
      {"a path the page alone names", key_path, refused_keys},
      {"the key file named another way", home.path().string() + "/books/../.ssh/authorized_keys",
       "Refused to save export to '" + home.path().string() +
           "/books/../.ssh/authorized_keys': the app writes only to a file chosen in its save "
           "dialog"},
      {"a PDF chosen to be read", (home / "jan.pdf").string(),
       "Refused to save export to '" + (home / "jan.pdf").string() +
           "': the app writes only to a file chosen in its save dialog"},
      {"the chosen file", chosen, ""},
      {"the chosen file with blanks around it", "  " + chosen + "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh context for each case, so a choice made in one case cannot carry into the next.
    CommandContext context;
    choose_in_save_dialog(context, chosen);
    // A file chosen in the open dialog is there to be read. The "a PDF chosen to be read" case
    // shows it never becomes a save target.
    choose_in_open_dialog(context, (home / "jan.pdf").string());
    testing::ScriptedDialogs cancelled;  // a cancelled dialog chooses nothing
    context.dialogs = &cancelled;
    // A later save dialog that is cancelled returns null. The passing cases show that it leaves
    // the earlier choice in place, and its default name of authorized_keys grants nothing.
    ASSERT_TRUE(
        dispatch("pick_save_path",
                 nlohmann::json{{"defaultFilename", "authorized_keys"}, {"extension", "qbo"}},
                 context)
            .value()
            .is_null());
    const Result<OrderedJson> reply = dispatch(
        "native_save_export",
        nlohmann::json{
            {"statementJson", statement_json}, {"format", "qbo"}, {"outputPath", c.output_path}},
        context);
    if (c.message.empty()) {
      ASSERT_TRUE(reply.ok()) << reply.error();
      // The blank-wrapped case is trimmed before it is compared with the chosen file, and the
      // reply reports the trimmed path.
      EXPECT_EQ(reply.value()["outputPath"], chosen);
      EXPECT_EQ(read_file(chosen).size(), reply.value()["byteSize"]);
    } else {
      ASSERT_FALSE(reply.ok());
      EXPECT_EQ(reply.error(), c.message);
    }
    // Checked after every case, whether it succeeded or failed: the key file keeps its original
    // line, and the PDF path is never created.
    EXPECT_EQ(read_file(keys), "ssh-ed25519 AAAAC3Nza-own-key user@host\n");
    EXPECT_FALSE(std::filesystem::exists(home / "jan.pdf"));
  }
}

// Two calls with the same input must give identical bytes for every format, the workbook included.
// Anything that varies between calls and ends up in the file would fail here.
TEST(SaveExport, TheSameExportTwiceGivesTheSameBytes) {
  // Each const char* in the list is copied into a std::string named format.
  for (const std::string format : {"qbo", "iif", "csv", "xero", "xlsx"}) {
    SCOPED_TRACE(format);
    ScratchFolder folder;
    const Result<SaveExportResult> first =
        save_export(small_statement_json(), format, (folder / "a").string());
    const Result<SaveExportResult> second =
        save_export(small_statement_json(), format, (folder / "b").string());
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first.value().byte_size, second.value().byte_size);
    EXPECT_EQ(first.value().sha256, second.value().sha256);
    EXPECT_EQ(read_file(folder / "a"), read_file(folder / "b"));
  }
}

TEST(SaveExport, PathsAreTrimmedAndFoldersCreated) {
  ScratchFolder folder;
  const std::string deep = (folder / "a" / "b" / "c" / "jan.qbo").string();
  const Result<SaveExportResult> saved =
      save_export(small_statement_json(), "qbo", "  " + deep + "\n");
  ASSERT_TRUE(saved.ok()) << saved.error();
  // The reply reports the trimmed path, not the padded one that was passed in.
  EXPECT_EQ(saved.value().output_path, deep);
  EXPECT_EQ(read_file(deep).size(), saved.value().byte_size);
}

// A bare filename has no parent folder to create, so it is resolved against the process's current
// directory.
TEST(SaveExport, APathWithoutFolderIsWrittenInTheWorkingFolder) {
  ScratchFolder folder;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const Result<SaveExportResult> saved = save_export(small_statement_json(), "csv", "jan.csv");
  // The working folder is restored before any ASSERT, so that a failure cannot leave later tests
  // running inside the scratch folder.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(saved.ok()) << saved.error();
  // The path is reported as given, still relative.
  EXPECT_EQ(saved.value().output_path, "jan.csv");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"jan.csv"});
}

TEST(SaveExport, AnExistingFileIsReplacedWhateverItsSize) {
  ScratchFolder folder;
  const std::filesystem::path target = folder / "jan.csv";
  // The existing 100000-byte file is far larger than the export.
  write_file(target, std::string(100000, 'x'));
  const Result<SaveExportResult> saved =
      save_export(small_statement_json(), "csv", target.string());
  ASSERT_TRUE(saved.ok()) << saved.error();
  // A size equal to the export proves the old file was replaced whole, with no tail left over from
  // the longer content.
  EXPECT_EQ(std::filesystem::file_size(target), saved.value().byte_size);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"jan.csv"});
}

// Checks run in this order: statement JSON, its required members, format, parent folder creation,
// then the write. Each case breaks one step, plus a later one where possible, to show that the
// earlier check wins.
TEST(SaveExport, FailsInTheOrderOfItsChecks) {
  ScratchFolder folder;
  write_file(folder / "a-file", "x");
  std::filesystem::create_directory(folder / "a-folder");
  nlohmann::json without_reconciliation = nlohmann::json::parse(small_statement_json());
  // This copy parses as JSON but lacks "reconciliation". The error then names that member before
  // its own detail.
  without_reconciliation.erase("reconciliation");
  struct Case {
    std::string name;
    std::string statement;
    std::string format;
    std::string path;
    // Only the start of the error is compared, because the parser's and the system's text follows
    // it.
    std::string message;  // prefix
  };
  // "{" fails as a statement before "pdf" fails as a format. " PDF " is reported as 'pdf'. An
  // existing file on the way to the target makes folder creation fail. A folder as the target
  // fails at the write with the system's "Is a directory". A path of blanks trims to empty and is
  // quoted as ''.
  const Case cases[] = {
      {"bad statement before bad format", "{", "pdf", (folder / "n" / "x").string(),
       "Invalid StatementResult JSON: "},
      {"missing member", without_reconciliation.dump(), "qbo", (folder / "n" / "x").string(),
       "Invalid StatementResult JSON: reconciliation: "},
      {"unsupported format", small_statement_json(), " PDF ", (folder / "n" / "x").string(),
       "Unsupported export format 'pdf'"},
      {"parent is a file", small_statement_json(), "qbo", (folder / "a-file" / "x.qbo").string(),
       "Failed to create parent directory: "},
      {"target is a folder", small_statement_json(), "qbo", (folder / "a-folder").string(),
       "Failed to save export to '" + (folder / "a-folder").string() + "': Is a directory"},
      {"empty path", small_statement_json(), "qbo", "  ",
       "Failed to save export to '': No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<SaveExportResult> saved = save_export(c.statement, c.format, c.path);
    ASSERT_FALSE(saved.ok());
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(saved.error().rfind(c.message, 0), 0u) << saved.error();
  }
  // Nothing was written by the failures before the folders step.
  EXPECT_FALSE(std::filesystem::exists(folder / "n"));
  // The "parent is a file" case must fail without turning a-file into a folder.
  EXPECT_EQ(read_file(folder / "a-file"), "x");
}

// A write that fails half way (a full disk; here a file size limit) leaves the earlier export
// as it was, and no temporary file beside it.
TEST(SaveExport, AFailedWriteKeepsTheEarlierExport) {
  ScratchFolder folder;
  const std::filesystem::path target = folder / "jan_audit.xlsx";
  write_file(target, "the earlier export");
  // If reading the current limit fails, the test stops before changing anything.
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
  // turns the oversized write into an ordinary failed write.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // A 64-byte cap is small enough that the workbook write fails partway through.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Result<SaveExportResult> saved =
      save_export(small_statement_json(), "xlsx", target.string());
  // The limit and the handler are restored before any ASSERT, so a failure here cannot leave them
  // in force for later tests.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(saved.ok());
  // "File too large" is the system's message for a write that exceeds the size limit.
  EXPECT_EQ(saved.error(), "Failed to save export to '" + target.string() + "': File too large");
  EXPECT_EQ(read_file(target), "the earlier export");
  // Only the target remains: whatever the failed write created beside it is gone.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"jan_audit.xlsx"});
}

}  // namespace
}  // namespace tallyvale::desktop
