// tallyvale-cli watch as a user runs it: one batch with --once, and a watcher stopped by Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "scratch.h"

namespace tallyvale {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_file;
using testing::ScratchFolder;

// The Chase sample, which these batch tests expect to reconcile.
const fs::path kChase = fs::path(TALLYVALE_SAMPLES_DIR) / "chase-business-3p.pdf";

// Counts newline characters, so a last line without one is not counted.
std::size_t line_count(const fs::path& path) {
  const std::string text = read_file(path);
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Checks every 20 ms for up to 60 seconds, then once more after the deadline, so a condition met
// right at the end still counts.
bool eventually(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

TEST(WatchCli, OnceRunsOneBatchAndPrintsItsCounts) {
  ScratchFolder folder;
  const fs::path inbox = folder.folder("inbox");
  fs::copy_file(kChase, inbox / "chase.pdf");
  // --format xero makes the export a CSV named after the PDF with "_xero" added.
  const auto result = testing::cli({"watch", "--inbox", inbox.string(), "--output",
                                    (folder / "out").string(), "--once", "--format", "xero"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The summary gives the file count, the reconciled, needing-review and error counts, then the
  // manifest path.
  EXPECT_EQ(result.out, "1 file: 1 reconciled, 0 need review, 0 errors; manifest " +
                            (folder / "out" / "reconciliation-manifest.json").string() + "\n");
  EXPECT_TRUE(fs::exists(folder / "out" / "chase_xero.csv"));
}

// The reading choices reach every file of the run: the chosen bank names the statement.
TEST(WatchCli, ReadingChoicesReachEveryFile) {
  ScratchFolder folder;
  const fs::path inbox = folder.folder("inbox");
  fs::copy_file(kChase, inbox / "chase.pdf");
  const auto result =
      testing::cli({"watch", "--inbox", inbox.string(), "--output", (folder / "out").string(),
                    "--once", "--profile", "amex", "--statement-type", "bank"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const nlohmann::json manifest =
      nlohmann::json::parse(read_file(folder / "out" / "reconciliation-manifest.json"));
  ASSERT_EQ(manifest["entries"].size(), 1u);
  // The entry names the chosen profile's bank, not the bank of the Chase sample.
  EXPECT_EQ(manifest["entries"][0]["bankProfile"], "American Express");
}

TEST(WatchCli, MistakesAreNamed) {
  ScratchFolder folder;
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string error_start;
  };
  const std::string inbox = folder.folder("inbox").string();
  const std::string output = (folder / "out").string();
  // A missing inbox is a run failure with exit 1; a missing option, an unknown format or an
  // interval with a unit is a usage mistake with exit 2. Only the start of standard error is
  // compared, so more text may follow.
  const Case cases[] = {
      {{"watch", "--inbox", (folder / "none").string(), "--output", output, "--once"},
       1,
       "Inbox directory does not exist: " + (folder / "none").string() + "\n"},
      {{"watch", "--output", output, "--once"}, 2, "tallyvale-cli: option --inbox is required"},
      {{"watch", "--inbox", inbox, "--output", output, "--format", "pdf"},
       2,
       "tallyvale-cli: unknown export format 'pdf'"},
      {{"watch", "--inbox", inbox, "--output", output, "--interval", "1s"},
       2,
       "tallyvale-cli: --interval must be a whole number of milliseconds"},
  };
  for (const Case& c : cases) {
    // The last argument tells the cases apart in a failure message.
    SCOPED_TRACE(c.args.back());
    const auto result = testing::cli(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_TRUE(result.err.starts_with(c.error_start)) << result.err;
  }
}

// A file the run cannot read still gets its entry, with no digest. As root, file modes do not
// stop reads, so the tool then runs as the unprivileged user "nobody".
TEST(WatchCli, AnUnreadableFileIsAnErrorEntryWithoutDigest) {
  ScratchFolder folder;
  const fs::path inbox = folder.folder("inbox");
  const fs::path output = folder.folder("out");
  // The modes set next let a demoted run enter the folders, write into out (0777) and read a.pdf,
  // while b.pdf, with mode 0, is readable by no one but root.
  fs::copy_file(kChase, inbox / "a.pdf");
  fs::copy_file(kChase, inbox / "b.pdf");
  ::chmod(folder.path().c_str(), 0755);
  ::chmod(inbox.c_str(), 0755);
  ::chmod(output.c_str(), 0777);
  ::chmod((inbox / "a.pdf").c_str(), 0644);
  ::chmod((inbox / "b.pdf").c_str(), 0);

  std::vector<std::string> args = {TALLYVALE_CLI, "watch",         "--inbox", inbox.string(),
                                   "--output",    output.string(), "--once"};
  // setpriv sets the real and effective uid and gid to 65534 and drops supplementary groups; "--"
  // ends its options so the tool's arguments pass through unchanged.
  if (::geteuid() == 0) {
    args.insert(args.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  }
  const auto result = testing::run_process(args, "");
  // One unreadable file still leaves the run's exit at 0.
  ASSERT_EQ(result.exit_code, 0) << result.err;

  const auto manifest = nlohmann::json::parse(read_file(output / "reconciliation-manifest.json"));
  ASSERT_EQ(manifest["entries"].size(), 2u);
  // The entries are expected in name order, a.pdf first.
  const auto& readable = manifest["entries"][0];
  EXPECT_EQ(readable["status"], "reconciled");
  // 64 hex characters are the 32 bytes of a SHA-256 digest.
  EXPECT_EQ(readable["sourceSha256"].get<std::string>().size(), 64u);
  const auto& unreadable = manifest["entries"][1];
  EXPECT_EQ(unreadable["fileName"], "b.pdf");
  EXPECT_EQ(unreadable["sourceSha256"], "");
  EXPECT_EQ(unreadable["status"], "error");
  EXPECT_EQ(unreadable["extractionEngine"], "none");
  EXPECT_TRUE(unreadable["message"].get<std::string>().starts_with("Extraction failed: "))
      << unreadable["message"];
}

// The listing is taken before any file is read. A file swapped for a pipe afterwards (here by
// the OCR of the scan before it) is an error entry at once: the run neither waits for a writer
// nor ends without its manifest. `timeout` ends a run that would wait forever.
TEST(WatchCli, AFileSwappedForAPipeAfterTheListingDoesNotHangTheRun) {
  ScratchFolder folder;
  const fs::path inbox = folder.folder("inbox");
  const fs::path output = folder / "out";
  // Its name sorts before b.pdf, so the scan, and with it the fake OCR, is read first.
  fs::copy_file(fs::path(TALLYVALE_SAMPLES_DIR) / "scanned-chase-image.pdf", inbox / "a-scan.pdf");
  const fs::path swapped = inbox / "b.pdf";
  fs::copy_file(kChase, swapped);
  // The fake OCR replaces b.pdf with a fifo at the same path, then prints one TSV row so the scan
  // still yields a word.
  const std::string tesseract =
      folder
          .script("fake-tesseract",
                  "#!/bin/sh\nrm -f '" + swapped.string() + "' && mkfifo '" + swapped.string() +
                      "'\nprintf '5\\t1\\t1\\t1\\t1\\t1\\t0\\t0\\t9\\t9\\t90\\tword\\n'\n")
          .string();

  // Should the run block on the fifo, timeout ends it after 120 seconds and its own exit code
  // fails the assertion below.
  const auto result = testing::run_process(
      {"/usr/bin/timeout", "120", TALLYVALE_CLI, "watch", "--inbox", inbox.string(), "--output",
       output.string(), "--once", "--tesseract", tesseract},
      "");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto manifest = nlohmann::json::parse(read_file(output / "reconciliation-manifest.json"));
  ASSERT_EQ(manifest["entries"].size(), 2u);
  // The second entry is b.pdf, a regular file when the inbox was listed.
  const auto& entry = manifest["entries"][1];
  EXPECT_EQ(entry["status"], "error");
  EXPECT_EQ(entry["sourceSha256"], "");
  EXPECT_EQ(entry["message"],
            "Extraction failed: Failed to load PDF '" + swapped.string() + "': not a regular file");
}

TEST(WatchCli, WatchesUntilInterruptedAndShowsEveryRun) {
  ScratchFolder folder;
  const fs::path inbox = folder.folder("inbox");
  const fs::path output = folder / "out";
  const fs::path printed = folder / "printed.txt";

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output goes to printed.txt so the test can count one line per run; standard error is
  // thrown away.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, printed.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {TALLYVALE_CLI, "watch",         "--inbox",    inbox.string(),
                                   "--output",    output.string(), "--interval", "500"};
  std::vector<char*> argv;
  // args is not const, so data() gives the char* that posix_spawn takes; the strings live until
  // the test ends.
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // The first line is the run over the still empty inbox.
  EXPECT_TRUE(eventually([&] { return line_count(printed) == 1; }));
  fs::copy_file(kChase, inbox / "new.pdf");
  // A file that lands before the watcher's first look at the inbox only counts at the next
  // change, so the inbox keeps changing until a second run shows.
  for (int nudge = 0; nudge < 30 && line_count(printed) < 2; ++nudge) {
    std::this_thread::sleep_for(1s);
    if (line_count(printed) < 2) std::ofstream(inbox / "nudge.pdf", std::ios::app) << "x";
  }
  EXPECT_GE(line_count(printed), 2u);

  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The watcher must end on SIGINT by exiting with 0, not by dying of the signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string text = read_file(printed);
  // Some run, not necessarily the second, must have reconciled new.pdf; with no --format the
  // export is a .qbo file.
  EXPECT_NE(text.find(": 1 reconciled"), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(output / "new.qbo"));
}

}  // namespace
}  // namespace tallyvale
