// Password-protected statements through the command-line tool: --password, the messages without
// the right one, and the question on a terminal (a pseudo-terminal here) that never shows what
// is typed and leaves the terminal as it found it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "scratch.h"
#include "test_pdf.h"

// Encrypts a bundled sample with qpdf under a user and an owner password, then runs the tool on it
// in two ways. cli() pipes standard input, so no question can be asked there. OnATerminal puts the
// tool's standard input on a pseudo-terminal and its other outputs on pipes. Its calls go in
// order: the constructor starts the tool, wait_for_err waits for the prompt, type sends keys, and
// finish reads everything and reaps the tool; settings can be read before and after finish. Every
// case checks that neither password shows up in any output.
extern char** environ;

namespace tallyvale {
namespace {

using testing::cli;
using testing::ProcessResult;
using testing::ScratchFolder;

// The wrong password used below, "cedar-7305", differs from kUser only in the case of its first
// letter.
constexpr std::string_view kUser = "Cedar-7305";
constexpr std::string_view kOwner = "owner-of-7305";
constexpr std::string_view kSample = "month-01.pdf";

const std::string kRequired = "the file is password-protected and no password was given";
const std::string kIncorrect = "the password given does not open the file";
// The cases expect this hint after kRequired, but not after kIncorrect.
const std::string kHint =
    "tallyvale-cli: give the PDF's password with --password, or run the command at a terminal "
    "to be asked for it\n";

std::string sample_path() {
  return std::string(TALLYVALE_SAMPLES_DIR) + "/" + std::string(kSample);
}

// The sample encrypted with AES-256 under its own name in `folder`.
std::string encrypted_sample(const ScratchFolder& folder) {
  QPDF pdf;
  // The copy keeps the sample's file name in a "locked" subfolder, so the summaries still read
  // month-01.pdf.
  pdf.processFile(sample_path().c_str());
  const std::string path = (folder.folder("locked") / std::string(kSample)).string();
  QPDFWriter writer(pdf, path.c_str());
  // R6 is AES-256 encryption; every permission argument is granted, so the password is the only
  // thing that varies between cases.
  writer.setR6EncryptionParameters(std::string(kUser).c_str(), std::string(kOwner).c_str(), true,
                                   true, true, true, true, true, qpdf_r3p_full, true);
  writer.write();
  return path;
}

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// Standard input is a pipe here, never a terminal: nothing is asked.
TEST(PasswordCli, OpensWithThePasswordAndSaysWhatIsMissingWithout) {
  const ScratchFolder folder;
  const std::string locked = encrypted_sample(folder);
  const std::string out = folder.folder("out").string();
  // The unencrypted parse gives the standard output that a correct password must reproduce.
  const ProcessResult plain = cli({"parse", sample_path()});
  ASSERT_EQ(plain.exit_code, 0) << plain.err;

  struct Case {
    std::string name;
    std::vector<std::string> args;
    int exit_code;
    std::string out;  // what standard output starts with
    std::string err;  // what standard error is
  };
  const std::string load = "Failed to load PDF '" + locked + "': ";
  const Case cases[] = {
      {"parse with the user password",
       {"parse", locked, "--password", std::string(kUser)},
       0,
       plain.out,
       "month-01.pdf: reconciled, 14 transactions, pdf_vector, discrepancy $0.00\n"},
      {"spans with the owner password",
       {"spans", locked, "--password", std::string(kOwner)},
       0,
       "{\"spans\":[",
       ""},
      {"parse without a password", {"parse", locked}, 1, "", load + kRequired + "\n" + kHint},
      {"spans with a wrong password",
       {"spans", locked, "--password", "cedar-7305"},
       1,
       "",
       load + kIncorrect + "\n"},
      {"convert: one file without, one that needs none",
       {"convert", locked, sample_path(), "-o", out, "--format", "csv"},
       1,
       "month-01.pdf: error: " + load + kRequired +
           "\nmonth-01.pdf: reconciled, 14 transactions, pdf_vector, discrepancy $0.00; wrote "
           "month-01.csv\n",
       kHint},
      {"convert: one password for both files",
       {"convert", locked, sample_path(), "-o", out, "--format", "csv", "--password",
        std::string(kUser)},
       0,
       "month-01.pdf: reconciled, 14 transactions, pdf_vector, discrepancy $0.00; wrote "
       "month-01.csv\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult result = cli(c.args);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
    // Standard output must start with the expected text; when the exit code is not zero it must
    // equal it, so nothing more was printed.
    EXPECT_EQ(result.out.substr(0, c.out.size()), c.out);
    if (c.exit_code != 0) {
      EXPECT_EQ(result.out, c.out);
    }
    EXPECT_EQ(result.err, c.err);
    // Neither password may be echoed into a message, whichever one was given.
    for (const std::string_view secret : {kUser, kOwner}) {
      EXPECT_FALSE(contains(result.out, secret));
      EXPECT_FALSE(contains(result.err, secret));
    }
  }
}

// The tool run with its standard input on a pseudo-terminal; standard output and standard error
// are pipes.
class OnATerminal {
 public:
  explicit OnATerminal(std::vector<std::string> args) {
    // master_ stays with the test for typing and reading echo; slave_ becomes the tool's standard
    // input.
    if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      throw std::runtime_error("openpty failed");
    }
    int out_pipe[2], err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in order, so descriptors 0 to 2 are set first, and then every original is
    // closed in the child; the child is left with only 0, 1 and 2.
    posix_spawn_file_actions_adddup2(&actions, slave_, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    for (const int fd : {master_, slave_, out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    args.insert(args.begin(), TALLYVALE_CLI);
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    out_ = out_pipe[0];
    err_ = err_pipe[0];
    if (spawned != 0) throw std::runtime_error("cannot start the tool");
  }
  OnATerminal(const OnATerminal&) = delete;
  OnATerminal& operator=(const OnATerminal&) = delete;
  ~OnATerminal() {
    // pid_ is -1 after finish, so only a tool that was never reaped gets SIGKILL here.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    // A pipe that pump already closed is -1 here, and close(-1) only returns an error.
    for (const int fd : {master_, slave_, out_, err_})
      ::close(fd);
  }

  // Reads until standard error holds `text`; false after 30 seconds or at its end.
  bool wait_for_err(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!contains(err, text)) {
      // pump returns false once both pipes have ended, and then the text can no longer arrive.
      if (std::chrono::steady_clock::now() > deadline || !pump(100)) return false;
    }
    return true;
  }

  void type(std::string_view keys) const {
    // A partial write counts as a failure, because a cut key sequence would change what the tool
    // reads.
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      throw std::runtime_error("write to the terminal failed");
    }
  }

  // What the terminal is set to now.
  termios settings() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }

  // Reads both outputs to their end and waits for the tool; its wait status.
  int finish() {
    // Each round waits up to a second and stops only when both pipes report end of file.
    while (pump(1000)) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Set after waitpid, so the destructor never signals a pid that has already been reaped.
    pid_ = -1;
    // Picks up any echo that arrived after the last round of pump.
    echoed += drain(master_);
    return status;
  }

  // echoed holds whatever the terminal sent back through the master, which the test searches for
  // the password.
  std::string out, err, echoed;

 private:
  static std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
      pollfd ready{fd, POLLIN, 0};
      // A zero timeout returns as soon as nothing is waiting, so drain never blocks.
      if (::poll(&ready, 1, 0) <= 0 || !(ready.revents & POLLIN)) return text;
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }

  // One round of reading; false once both pipes have ended.
  bool pump(int timeout_ms) {
    if (out_ < 0 && err_ < 0) return false;
    pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {master_, POLLIN, 0}};
    // A poll error such as an interrupted call counts as one more round, not as the end.
    if (::poll(fds, 3, timeout_ms) < 0) return true;
    char buffer[65536];
    for (int i = 0; i < 2; ++i) {
      // poll ignores the -1 entry of an ended pipe and reports no events for it. POLLHUP is
      // included so that the final read returning 0 is noticed.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        (i == 0 ? out_ : err_) = -1;
      }
    }
    // The master is read on every round, so echo is collected while the tool runs.
    if (fds[2].revents & POLLIN) echoed += drain(master_);
    return true;
  }

  int master_ = -1, slave_ = -1, out_ = -1, err_ = -1;
  pid_t pid_ = -1;
};

TEST(PasswordCli, AsksOnATerminalWithoutEchoAndReadsOnceMore) {
  const ScratchFolder folder;
  const std::string locked = encrypted_sample(folder);
  const std::string prompt = "Password for '" + locked + "': ";
  const std::string load = "Failed to load PDF '" + locked + "': ";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string keys;
    int exit_code;
    std::string err_after_prompt;
  };
  // In the second case, Ctrl-U (\x15) erases "xyz", and DEL (\x7f) removes the trailing q, so the
  // password read is kUser; "\n" ends the line like "\r". Ctrl-D on an empty line counts as no
  // password.
  const Case cases[] = {
      {"parse, the password typed",
       {"parse", locked},
       std::string(kUser) + "\r",
       0,
       "\nmonth-01.pdf: reconciled, 14 transactions, pdf_vector, discrepancy $0.00\n"},
      {"spans, a typo corrected with Backspace and Ctrl-U",
       {"spans", locked},
       "xyz\x15" + std::string(kUser) + "q\x7f\n",
       0,
       "\n"},
      {"parse, a wrong password: no second question",
       {"parse", locked},
       "cedar-7305\r",
       1,
       "\n" + load + kIncorrect + "\n"},
      {"parse, Ctrl-D", {"parse", locked}, "\x04", 1, "\n" + load + kRequired + "\n" + kHint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnATerminal tool(c.args);
    // Once the prompt is on standard error the tool is waiting for input, so echo must already be
    // off.
    ASSERT_TRUE(tool.wait_for_err(prompt)) << tool.err;
    const termios asking = tool.settings();
    EXPECT_EQ(asking.c_lflag & ECHO, 0u) << "typing is not shown";
    tool.type(c.keys);
    const int status = tool.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << tool.err;
    // After the prompt there must be only a newline and then the outcome; with a wrong password no
    // second prompt follows.
    EXPECT_EQ(tool.err, prompt + c.err_after_prompt);
    // ECHO and ICANON are back on after exit: the terminal was restored.
    EXPECT_NE(tool.settings().c_lflag & ECHO, 0u) << "the terminal is as it was";
    EXPECT_NE(tool.settings().c_lflag & ICANON, 0u);
    if (c.exit_code == 0) {
      EXPECT_FALSE(tool.out.empty());
    }
    for (const std::string& text : {tool.out, tool.err, tool.echoed})
      EXPECT_FALSE(contains(text, kUser));
  }
}

// Ctrl-C at the question interrupts as it does anywhere else, after the terminal is restored:
// parse ends by the signal, convert (which stops its work first) with status 130.
TEST(PasswordCli, CtrlCAtTheQuestionInterrupts) {
  const ScratchFolder folder;
  const std::string locked = encrypted_sample(folder);
  const std::string out = folder.folder("out").string();
  {
    OnATerminal tool({"parse", locked});
    ASSERT_TRUE(tool.wait_for_err("Password for ")) << tool.err;
    // Ctrl-C comes midway through typing; the expected result is death by SIGINT, with echo and
    // signal keys restored.
    tool.type("Ced\x03");
    const int status = tool.finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << tool.err;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_NE(tool.settings().c_lflag & ECHO, 0u);
    EXPECT_NE(tool.settings().c_lflag & ISIG, 0u);
  }
  {
    OnATerminal tool({"convert", locked, sample_path(), "-o", out});
    ASSERT_TRUE(tool.wait_for_err("Password for ")) << tool.err;
    tool.type("\x03");
    const int status = tool.finish();
    ASSERT_TRUE(WIFEXITED(status)) << tool.err;
    // 130 is 128 plus SIGINT's number 2, and the empty output folder shows the second, unencrypted
    // file was not converted.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(contains(tool.err, "Interrupted by SIGINT: stopped after 1 of 2 files"))
        << tool.err;
    EXPECT_NE(tool.settings().c_lflag & ECHO, 0u);
    EXPECT_TRUE(ScratchFolder::entries(out).empty()) << "the second file was not converted";
  }
}

}  // namespace
}  // namespace tallyvale
