/*
 * Tests run_program, which starts a program without a shell, collects both of its outputs and
 * reports in a ProgramRun how it ended. Small /bin/sh scripts check the exit status, the signal,
 * start errors and the text of failure_reason. Other tests check the stopping rules in
 * ProgramOptions: a time limit that progress can restart, a cancel flag, and a process group of
 * the program's own so that everything it starts ends with it. Helpers read /proc and the files
 * the scripts write, to find process numbers and wait for those processes to end.
 */
#include "process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <thread>

#include "scratch.h"

namespace tallyvale {
namespace {

using namespace std::chrono_literals;

// Runs the script through /bin/sh -c, for tests that need shell features. run_program itself
// passes arguments exactly as given.
ProgramRun shell(const std::string& script, const ProgramOptions& options = {}) {
  return run_program({"/bin/sh", "-c", script}, options);
}

TEST(RunProgram, CapturesBothOutputsCompletely) {
  // Each output is larger than a pipe's buffer, standard error first: reading one output to
  // its end before the other would wait forever.
  const ProgramRun run = shell(
      "head -c 300000 /dev/zero | tr '\\0' e >&2; head -c 300000 /dev/zero | tr '\\0' o; exit 0");
  ASSERT_TRUE(run.succeeded()) << failure_reason(run);
  EXPECT_EQ(run.out, std::string(300000, 'o'));
  EXPECT_EQ(run.err, std::string(300000, 'e'));
}

TEST(RunProgram, GivesNoStandardInput) {
  // cat succeeds with no output only if its standard input is already at its end.
  const ProgramRun run = run_program({"cat"});
  EXPECT_TRUE(run.succeeded());
  EXPECT_EQ(run.out, "");
}

TEST(RunProgram, PassesArgumentsWithoutAShell) {
  // Spaces, $HOME, * and ; each reach printf unchanged as one argument.
  const ProgramRun run = run_program({"printf", "%s|", "a b", "$HOME", "*", "; exit 3"});
  EXPECT_TRUE(run.succeeded());
  EXPECT_EQ(run.out, "a b|$HOME|*|; exit 3|");
}

TEST(RunProgram, ReportsHowTheProgramEnded) {
  struct Case {
    std::string script;
    int exit_status;
    int signal;
    std::string reason;
  };
  // failure_reason gives standard error trimmed of surrounding white space, and names the exit
  // status when there is none. Bytes that are not UTF-8 become U+FFFD. A killed program reports
  // its signal and an exit_status of -1.
  const Case cases[] = {
      {"echo '  bad page \n' >&2; exit 3", 3, 0, "bad page"},
      {"exit 4", 4, 0, "exit status 4"},
      {"printf '\\377oops' >&2; exit 1", 1, 0, "\uFFFDoops"},
      {"kill -TERM $$", -1, SIGTERM, "terminated by signal 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ProgramRun run = shell(c.script);
    EXPECT_TRUE(run.started());
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(failure_reason(run), c.reason);
  }
}

TEST(RunProgram, ReportsAProgramThatCannotStart) {
  const testing::ScratchFolder scratch;
  // A failed start is reported by its errno: ENOENT for a missing program, and EACCES for a
  // folder.
  const ProgramRun missing = run_program({"tallyvale-no-such-program", "x"});
  EXPECT_EQ(missing.start_error, ENOENT);
  EXPECT_FALSE(missing.succeeded());
  EXPECT_EQ(run_program({scratch.path().string()}).start_error, EACCES);  // a folder
}

TEST(RunProgram, SetsEnvironmentOverrides) {
  // An override replaces an inherited value and adds a new one, while other variables such as HOME
  // still pass through.
  const testing::ScopedEnv inherited("OMP_THREAD_LIMIT", "8");
  ProgramOptions options;
  options.environment_overrides = {"OMP_THREAD_LIMIT=1", "TALLYVALE_EXTRA=yes"};
  const ProgramRun run =
      shell("echo \"$OMP_THREAD_LIMIT $TALLYVALE_EXTRA ${HOME:+home}\"", options);
  EXPECT_EQ(run.out, "1 yes home\n");
}

TEST(RunProgram, KillsAndReapsAProgramThatRunsTooLong) {
  ProgramOptions options;
  options.time_limit = 200ms;
  // The shell prints its own number and then execs sleep, so sleep runs under that number.
  const ProgramRun run = shell("echo $$; exec sleep 30", options);
  EXPECT_TRUE(run.timed_out);
  EXPECT_FALSE(run.succeeded());
  EXPECT_EQ(failure_reason(run), "ran longer than 200 ms and was stopped");
  const pid_t pid = std::stoi(run.out);
  EXPECT_EQ(::kill(pid, 0), -1);  // gone, and no zombie left either
  EXPECT_EQ(errno, ESRCH);
}

// True while the process runs; gone, or a zombie that its new parent has yet to reap, is not.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The name in parentheses may contain spaces or ')', so the state letter is found two characters
  // after the last ')'.
  const std::size_t state = line.rfind(')') + 2;
  return state < line.size() && line[state] != 'Z';
}

// True once the process no longer runs; a killed process takes a moment to end.
bool ends(pid_t pid) {
  // Polls every 10 ms, at most 1000 times, which is about ten seconds.
  for (int i = 0; i < 1000 && running(pid); ++i)
    std::this_thread::sleep_for(10ms);
  return !running(pid);
}

// The process numbers a script wrote into a file, once it has written them; none after a
// minute without.
std::vector<pid_t> pids_from(const std::filesystem::path& file, std::size_t count) {
  // Rereads the whole file every 10 ms, for at most 6000 tries, because the script may still be
  // writing to it.
  for (int i = 0; i < 6000; ++i) {
    std::istringstream in(testing::read_file(file));
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;)
      pids.push_back(pid);
    if (pids.size() >= count) return pids;
    std::this_thread::sleep_for(10ms);
  }
  return {};
}

TEST(RunProgram, RunsTheProgramInAProcessGroupOfItsOwn) {
  // Field 5 of /proc/<pid>/stat is the process group. It equals the shell's own number, so the
  // shell leads its own group, which differs from the test's group.
  const ProgramRun run = shell("echo $$ $(cut -d' ' -f5 /proc/$$/stat)");
  ASSERT_TRUE(run.succeeded()) << failure_reason(run);
  std::istringstream out(run.out);
  pid_t pid = 0;
  pid_t group = 0;
  out >> pid >> group;
  EXPECT_EQ(group, pid);
  EXPECT_NE(group, ::getpgrp());
}

TEST(RunProgram, CancellingStopsTheProgramAndWhatItStarted) {
  const testing::ScratchFolder scratch;
  const std::filesystem::path pids = scratch / "pids";
  std::atomic<bool> cancel{false};
  ProgramOptions options;
  options.cancel = &cancel;
  // Sets the flag only after both the shell and its background sleep are recorded, so cancelling
  // has to reach a child that the shell started.
  std::thread canceller([&] {
    pids_from(pids, 2);
    cancel = true;
  });
  // A program that starts another and waits for it, as a wrapper script around pdftoppm would.
  const ProgramRun run = shell("sleep 30 & echo $$ $! > '" + pids.string() + "'; wait", options);
  canceller.join();
  EXPECT_TRUE(run.cancelled);
  EXPECT_FALSE(run.timed_out);
  EXPECT_FALSE(run.succeeded());
  EXPECT_EQ(failure_reason(run), "cancelled");
  const std::vector<pid_t> started = pids_from(pids, 2);
  ASSERT_EQ(started.size(), 2u);
  for (const pid_t pid : started) {
    SCOPED_TRACE(pid);
    // Both processes end, not just the shell, so cancelling stops the whole group.
    EXPECT_TRUE(ends(pid));
  }
}

TEST(RunProgram, StartsNothingOnceCancelled) {
  const testing::ScratchFolder scratch;
  const std::atomic<bool> cancel{true};
  ProgramOptions options;
  options.cancel = &cancel;
  // The flag is already set, so the file that the script would touch must never appear.
  const ProgramRun run = shell("touch '" + (scratch / "ran").string() + "'", options);
  EXPECT_TRUE(run.cancelled);
  EXPECT_FALSE(run.succeeded());
  EXPECT_FALSE(std::filesystem::exists(scratch / "ran"));
}

TEST(RunProgram, LeavesNothingOfTheProgramRunningWhenItEnds) {
  const testing::ScratchFolder scratch;
  const std::filesystem::path pids = scratch / "pids";
  // The background program keeps no output open, so only its group ties it to the run.
  const ProgramRun run =
      shell("sleep 30 >/dev/null 2>&1 & echo $! > '" + pids.string() + "'; exit 0");
  EXPECT_TRUE(run.succeeded()) << failure_reason(run);
  const std::vector<pid_t> started = pids_from(pids, 1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(ends(started.front()));
}

TEST(RunProgram, ProgressRestartsTheTimeLimit) {
  ProgramOptions options;
  options.time_limit = 1500ms;
  // A made_progress that returns true lets a 2 s sleep outlast a 1.5 s limit. One that returns
  // false leaves the plain limit, and the reason then speaks of no progress.
  options.made_progress = [] { return true; };
  EXPECT_TRUE(shell("sleep 2", options).succeeded());
  options.made_progress = [] { return false; };
  options.time_limit = 300ms;
  const ProgramRun stalled = shell("sleep 30", options);
  EXPECT_TRUE(stalled.timed_out);
  EXPECT_EQ(failure_reason(stalled), "made no progress for 300 ms and was stopped");
}

}  // namespace
}  // namespace tallyvale
