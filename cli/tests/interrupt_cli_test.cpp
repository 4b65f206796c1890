// Ctrl-C and termination requests while tallyvale-cli runs OCR: the programs it started stop,
// the OCR work folder goes, the tool says why it stopped, and the Watch Folder records the file.
// pdftoppm is a fake that renders one empty page image and then hangs until it is stopped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "scratch.h"
#include "test_pdf.h"

extern char** environ;

namespace tallyvale {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_file;
using testing::ScopedEnv;
using testing::ScratchFolder;
using testing::TestPdf;

// A folder for the run: a PDF without text, a PATH with the hanging pdftoppm and nothing else,
// and a private temporary folder.
class Interrupted : public ::testing::Test {
 protected:
  Interrupted()
      : temp_(scratch_.folder("tmp")),
        inbox_(scratch_.folder("inbox")),
        tmpdir_("TMPDIR", temp_.string()),
        path_("PATH", scratch_.folder("bin").string()) {
    scratch_.script("bin/pdftoppm",
                    "#!/bin/sh\n"
                    "for last; do :; done\n"
                    ": > \"$last-1.png\"\n"
                    "echo $$ > '" +
                        pid_file().string() +
                        "'\n"
                        "exec /bin/sleep 30\n");
    TestPdf scan;
    scan.add_page("0 0 1 1 re f");
    scan.write(inbox_ / "scan.pdf");
  }

  fs::path pid_file() const { return scratch_ / "pdftoppm.pid"; }

  // Starts the tool with its outputs going to files, as a terminal would run it.
  pid_t start(std::vector<std::string> args) const {
    args.insert(args.begin(), TALLYVALE_CLI);
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (scratch_ / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (scratch_ / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + args.front());
    return pid;
  }

  // The pdftoppm that the tool started, once it is rendering; the test fails after a minute
  // without one.
  pid_t rendering_pdftoppm() const {
    for (int i = 0; i < 6000; ++i) {
      const std::string text = read_file(pid_file());
      if (!text.empty() && text.back() == '\n') return std::stoi(text);
      std::this_thread::sleep_for(10ms);
    }
    throw std::runtime_error("pdftoppm never started: " + err());
  }

  std::string out() const { return read_file(scratch_ / "out"); }
  std::string err() const { return read_file(scratch_ / "err"); }

  // The tool has stopped the hanging pdftoppm and removed the OCR work folder.
  void expect_nothing_left(pid_t pdftoppm) const {
    bool ended = false;
    for (int i = 0; i < 1000 && !ended; ++i) {
      std::ifstream stat("/proc/" + std::to_string(pdftoppm) + "/stat");
      std::string line;
      ended = !std::getline(stat, line) || line[line.rfind(')') + 2] == 'Z';
      if (!ended) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(ended) << "pdftoppm " << pdftoppm << " still runs";
    EXPECT_TRUE(ScratchFolder::entries(temp_).empty());
  }

  nlohmann::json manifest_entry() const {
    const auto manifest =
        nlohmann::json::parse(read_file(scratch_ / "out-dir" / "reconciliation-manifest.json"));
    return manifest["entries"].at(0);
  }

  ScratchFolder scratch_;
  fs::path temp_;
  fs::path inbox_;
  ScopedEnv tmpdir_;
  ScopedEnv path_;
};

// The exit status of a tool that exited by itself, or -1 when a signal ended it.
int exit_status_of(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Interrupted, ASignalStopsOcrAndTheToolSaysSo) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int signal;
    int exit_status;
    std::string err_ending;
    std::string out;
  };
  const std::string scan = (inbox_ / "scan.pdf").string();
  const std::string other = (scratch_ / "other.pdf").string();
  fs::copy_file(scan, other);
  const Case cases[] = {
      {"convert",
       {"convert", scan, other, "--ocr", "-o", (scratch_ / "exports").string()},
       SIGINT,
       130,
       "Interrupted by SIGINT: stopped after 1 of 2 files\n",
       "scan.pdf: error: OCR was cancelled\n"},
      {"spans",
       {"spans", scan, "--ocr"},
       SIGTERM,
       143,
       "Interrupted by SIGTERM: OCR was cancelled\n",
       ""},
      {"watch --once",
       {"watch", "--inbox", inbox_.string(), "--output", (scratch_ / "out-dir").string(), "--once"},
       SIGINT,
       130,
       "Interrupted by SIGINT\n",
       "1 file: 0 reconciled, 0 need review, 1 error; manifest " +
           (scratch_ / "out-dir" / "reconciliation-manifest.json").string() + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(pid_file());
    const pid_t tool = start(c.args);
    const pid_t pdftoppm = rendering_pdftoppm();
    ::kill(tool, c.signal);  // the tool alone, as `kill` does, not its process group
    EXPECT_EQ(exit_status_of(tool), c.exit_status) << err();
    const std::string err_text = err();
    ASSERT_GE(err_text.size(), c.err_ending.size()) << err_text;
    EXPECT_EQ(err_text.substr(err_text.size() - c.err_ending.size()), c.err_ending);
    EXPECT_EQ(out(), c.out);
    expect_nothing_left(pdftoppm);
  }
  EXPECT_EQ(manifest_entry()["status"], "error");
  EXPECT_EQ(manifest_entry()["message"], "Extraction failed: OCR was cancelled");
}

// A watcher stopped while its batch reads a scan stops at once, and the file is recorded.
TEST_F(Interrupted, StoppingTheWatcherCancelsTheOcrOfItsBatch) {
  fs::rename(inbox_ / "scan.pdf", scratch_ / "scan.pdf");
  const pid_t tool = start({"watch", "--inbox", inbox_.string(), "--output",
                            (scratch_ / "out-dir").string(), "--interval", "500"});
  // The first run finds the inbox empty; the scan arrives for a later one.
  for (int i = 0; i < 3000 && out().empty(); ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_NE(out(), "") << err();
  fs::copy_file(scratch_ / "scan.pdf", inbox_ / "scan.pdf");
  // A file that lands before the watcher's first look at the inbox only counts at the next
  // change, so the inbox keeps changing until pdftoppm starts.
  for (int nudge = 0; nudge < 30 && !fs::exists(pid_file()); ++nudge) {
    std::this_thread::sleep_for(1s);
    if (!fs::exists(pid_file()))
      fs::last_write_time(inbox_ / "scan.pdf", fs::file_time_type::clock::now());
  }
  const pid_t pdftoppm = rendering_pdftoppm();
  ::kill(tool, SIGINT);
  EXPECT_EQ(exit_status_of(tool), 0) << err();
  EXPECT_NE(err().find("Stopped.\n"), std::string::npos) << err();
  EXPECT_NE(out().find("1 file: 0 reconciled, 0 need review, 1 error"), std::string::npos) << out();
  EXPECT_EQ(manifest_entry()["message"], "Extraction failed: OCR was cancelled");
  expect_nothing_left(pdftoppm);
}

}  // namespace
}  // namespace tallyvale
