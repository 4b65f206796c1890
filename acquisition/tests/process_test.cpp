#include "process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>

#include "scratch.h"

namespace tallyvale {
namespace {

using namespace std::chrono_literals;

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
  const ProgramRun run = run_program({"cat"});
  EXPECT_TRUE(run.succeeded());
  EXPECT_EQ(run.out, "");
}

TEST(RunProgram, PassesArgumentsWithoutAShell) {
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
  const ProgramRun missing = run_program({"tallyvale-no-such-program", "x"});
  EXPECT_EQ(missing.start_error, ENOENT);
  EXPECT_FALSE(missing.succeeded());
  EXPECT_EQ(run_program({scratch.path().string()}).start_error, EACCES);  // a folder
}

TEST(RunProgram, SetsEnvironmentOverrides) {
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
  const ProgramRun run = shell("echo $$; exec sleep 30", options);
  EXPECT_TRUE(run.timed_out);
  EXPECT_FALSE(run.succeeded());
  EXPECT_EQ(failure_reason(run), "ran longer than 200 ms and was stopped");
  const pid_t pid = std::stoi(run.out);
  EXPECT_EQ(::kill(pid, 0), -1);  // gone, and no zombie left either
  EXPECT_EQ(errno, ESRCH);
}

TEST(RunProgram, ProgressRestartsTheTimeLimit) {
  ProgramOptions options;
  options.time_limit = 1500ms;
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
