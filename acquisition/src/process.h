// Runs an outside program directly from an argument vector (never through a shell), with no
// standard input, both outputs captured and a time limit after which it is killed. The program
// runs in a process group of its own, so that stopping it stops whatever it started too, and so
// that Ctrl-C at a terminal reaches this process alone, which then stops the program itself.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tallyvale {

struct ProgramRun {
  int start_error = 0;      // errno when the program could not be started; nothing else is set
  bool timed_out = false;   // killed after its time limit
  bool cancelled = false;   // killed, or never started, because the run was cancelled
  int exit_status = -1;     // when it exited by itself
  int signal = 0;           // when a signal ended it
  std::string stop_reason;  // why it was killed, when it timed out
  std::string out;
  std::string err;

  bool started() const { return start_error == 0; }
  bool succeeded() const {
    return started() && !timed_out && !cancelled && signal == 0 && exit_status == 0;
  }
};

struct ProgramOptions {
  // "NAME=value" entries that replace or extend the inherited environment.
  std::vector<std::string> environment_overrides;
  std::chrono::milliseconds time_limit{std::chrono::minutes(10)};
  // Asked about once a second; true restarts the time limit, for a program that reports
  // progress another way than on its outputs (files it writes, for example).
  std::function<bool()> made_progress;
  // Set by another thread to stop the program: looked at before it starts and every 50 ms while
  // it runs. Not owned; may be null.
  const std::atomic<bool>* cancel = nullptr;
};

// argv[0] is looked up on the PATH when it holds no slash. The child is always reaped before
// this returns, also when it is killed or an exception leaves early, and what is left of its
// process group then is killed.
ProgramRun run_program(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// Why a run that did not succeed failed, for the end of a message: the trimmed standard error,
// or a description of the exit when that is empty or the run was stopped or cancelled.
std::string failure_reason(const ProgramRun& run);

}  // namespace tallyvale
