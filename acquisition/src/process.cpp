#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <thread>

#include "tallyvale/text.h"

extern char** environ;

namespace tallyvale {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kProgressInterval{1000};
constexpr std::chrono::milliseconds kCancelInterval{50};

// Closes its descriptor when it goes out of scope.
class Fd {
 public:
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }

  int get() const { return fd_; }
  int* out() { return &fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// Kills and reaps the child unless it was already reaped, so that no path leaves it behind.
// The child leads a process group of its own; the group is killed while the child is still
// unreaped, when its number cannot have been given to another group.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;
  ~ChildGuard() {
    if (!reaped_) kill_and_reap();
  }

  // The exit status once the child has ended, or nothing while it runs. Whatever the child
  // started and left running in its group is killed before the child is reaped.
  std::optional<int> try_reap() {
    siginfo_t info{};
    int result = 0;
    do {
      result = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    if (result == 0 && info.si_pid == 0) return std::nullopt;
    return kill_and_reap();
  }

  int kill_and_reap() {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);  // in case it left its group
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_;
  bool reaped_ = false;
};

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

std::string_view name_of(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

std::vector<std::string> child_environment(const std::vector<std::string>& overrides) {
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view inherited(*entry);
    const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const auto& o) {
      return name_of(o) == name_of(inherited);
    });
    if (!replaced) environment.emplace_back(inherited);
  }
  environment.insert(environment.end(), overrides.begin(), overrides.end());
  return environment;
}

std::vector<char*> c_strings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string describe_duration(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  if (ms % 60000 == 0) return std::to_string(ms / 60000) + (ms == 60000 ? " minute" : " minutes");
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
  return std::to_string(ms) + " ms";
}

void record_exit(int status, ProgramRun& run) {
  if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& argv, const ProgramOptions& options) {
  ProgramRun run;
  if (argv.empty()) {
    run.start_error = EINVAL;
    return run;
  }
  const auto cancelled = [&options] {
    return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
  };
  if (cancelled()) {
    run.cancelled = true;
    return run;
  }
  // Close-on-exec everywhere: programs started by other threads at the same time must not
  // inherit these pipes, or the reads below would wait for those programs too.
  Fd out_read, out_write, err_read, err_write;
  int out_fds[2];
  int err_fds[2];
  if (::pipe2(out_fds, O_CLOEXEC) != 0) {
    run.start_error = errno;
    return run;
  }
  *out_read.out() = out_fds[0];
  *out_write.out() = out_fds[1];
  if (::pipe2(err_fds, O_CLOEXEC) != 0) {
    run.start_error = errno;
    return run;
  }
  *err_read.out() = err_fds[0];
  *err_write.out() = err_fds[1];

  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.actions, out_write.get(), 1);
  posix_spawn_file_actions_adddup2(&setup.actions, err_write.get(), 2);
  // The child starts with default signal handling and no blocked signals, whatever ours are.
  sigset_t defaults;
  sigset_t no_signals;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&no_signals);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &no_signals);
  // A group of its own (numbered after the child): stopping the group stops what the program
  // started too, and a terminal's Ctrl-C goes to this process, which stops the group itself.
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> arguments = argv;
  std::vector<std::string> environment = child_environment(options.environment_overrides);
  const std::vector<char*> c_arguments = c_strings(arguments);
  const std::vector<char*> c_environment = c_strings(environment);
  pid_t pid = 0;
  const int spawn_error = ::posix_spawnp(&pid, c_arguments[0], &setup.actions, &setup.attributes,
                                         c_arguments.data(), c_environment.data());
  if (spawn_error != 0) {
    run.start_error = spawn_error;
    return run;
  }
  ChildGuard child(pid);
  out_write.reset();
  err_write.reset();

  const auto now = Clock::now;
  auto deadline = now() + options.time_limit;
  auto next_progress_check = now() + kProgressInterval;
  const auto check_progress = [&] {
    if (now() < next_progress_check) return;
    next_progress_check = now() + kProgressInterval;
    if (options.made_progress && options.made_progress()) deadline = now() + options.time_limit;
  };
  const auto wait_budget = [&] {
    const auto until = std::min(deadline, next_progress_check);
    const int64_t budget = std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(until - now()).count() + 1);
    return options.cancel != nullptr ? std::min<int64_t>(budget, kCancelInterval.count()) : budget;
  };
  const auto stop_cancelled = [&] {
    child.kill_and_reap();
    run.cancelled = true;
    return run;
  };

  // Both outputs are drained together, so a child that fills one pipe never blocks.
  bool out_open = true;
  bool err_open = true;
  char buffer[1 << 16];
  while ((out_open || err_open) && now() < deadline) {
    pollfd fds[2] = {{out_open ? out_read.get() : -1, POLLIN, 0},
                     {err_open ? err_read.get() : -1, POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(std::min<int64_t>(wait_budget(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; ready > 0 && i < 2; ++i) {
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
      } else {
        (i == 0 ? out_open : err_open) = false;
      }
    }
    check_progress();
    if (cancelled()) return stop_cancelled();
  }

  // Outputs closed (or time is up): wait for the exit, still within the time limit.
  auto pause = std::chrono::milliseconds(1);
  while (now() < deadline) {
    if (const std::optional<int> status = child.try_reap()) {
      record_exit(*status, run);
      return run;
    }
    if (cancelled()) return stop_cancelled();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
    check_progress();
  }
  child.kill_and_reap();
  run.timed_out = true;
  run.stop_reason = (options.made_progress ? "made no progress for " : "ran longer than ") +
                    describe_duration(options.time_limit) + " and was stopped";
  return run;
}

std::string failure_reason(const ProgramRun& run) {
  if (run.cancelled) return "cancelled";
  if (run.timed_out) return run.stop_reason;
  std::string err(text::trim(text::decode_utf8_lossy(run.err)));
  if (!err.empty()) return err;
  if (run.signal != 0) return "terminated by signal " + std::to_string(run.signal);
  return "exit status " + std::to_string(run.exit_status);
}

}  // namespace tallyvale
