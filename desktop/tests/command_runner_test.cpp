// The command queue without a window: the test plays the window's loop by running the tasks
// that the runner posts back.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "command_runner.h"

namespace tallyvale::desktop {
namespace {

// The window's event loop: tasks posted from any thread, run by the test's thread.
class FakeLoop {
 public:
  // The task is queued under the lock. The waiting thread is notified only after the guard is
  // released, so when it wakes the mutex is already free.
  void post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

  // Runs posted tasks until `done` holds.
  void run_until(const std::function<bool()>& done) {
    // `done` is checked before each wait. If it never becomes true and nothing more is posted,
    // this waits forever. Each task runs outside the lock, so a task may post further tasks
    // without a deadlock.
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(lock_);
        wake_.wait(lock, [this] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

// What the fake commands share with the test.
struct Probe {
  // The Probe is built as a fixture member on the test's thread, and that thread plays the
  // window's thread. Its id is captured here so the commands can compare against it.
  std::thread::id window_thread = std::this_thread::get_id();
  std::vector<std::string> started;
  std::mutex lock;
  std::condition_variable released_signal;
  bool released = false;
  bool worker_ran_elsewhere = false;
  bool slow_finished = false;
};

// A CommandSpec holds plain function pointers that cannot capture anything, so the fake commands
// reach the fixture's Probe through this global. SetUp sets it and TearDown clears it.
Probe* g_probe = nullptr;  // the fake commands are plain function pointers

// The command records its start and whether it runs off the window's thread, then blocks until
// release(). The wait gives up the mutex while it blocks, so release() can take the mutex and set
// the flag.
Result<OrderedJson> slow_worker(const nlohmann::json& args, CommandContext&) {
  {
    std::unique_lock<std::mutex> lock(g_probe->lock);
    g_probe->started.push_back("slow " + args.value("tag", std::string()));
    g_probe->worker_ran_elsewhere = std::this_thread::get_id() != g_probe->window_thread;
    g_probe->released_signal.wait(lock, [] { return g_probe->released; });
    g_probe->slow_finished = true;
  }
  return OrderedJson("slow done");
}

Result<OrderedJson> window_command(const nlohmann::json&, CommandContext&) {
  std::lock_guard<std::mutex> guard(g_probe->lock);
  g_probe->started.push_back("window");
  // This check inside the command shows that the runner runs kWindow commands through the posted
  // tasks, on the thread that runs the loop.
  EXPECT_EQ(std::this_thread::get_id(), g_probe->window_thread);
  return OrderedJson::object({{"ok", true}});
}

Result<OrderedJson> throwing_worker(const nlohmann::json&, CommandContext&) {
  throw std::runtime_error("disk on fire");
}

Result<OrderedJson> failing_worker(const nlohmann::json&, CommandContext&) {
  return Failure{"Failed to load PDF 'x.pdf': file is damaged"};
}

constexpr CommandSpec kTable[] = {
    {"slow", CommandThread::kWorker, slow_worker},
    {"window", CommandThread::kWindow, window_command},
    {"throws", CommandThread::kWorker, throwing_worker},
    {"fails", CommandThread::kWorker, failing_worker},
};

class CommandRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { g_probe = &probe_; }
  void TearDown() override { g_probe = nullptr; }

  void release() {
    {
      std::lock_guard<std::mutex> guard(probe_.lock);
      probe_.released = true;
    }
    probe_.released_signal.notify_all();
  }

  // replies_ has no lock. The callbacks are expected to arrive through the posted tasks and so to
  // run only on the test's thread.
  ReplyFn record(const std::string& label) {
    return [this, label](CommandReply reply) {
      replies_.push_back(label + ": " + (reply.ok() ? reply.value() : "error " + reply.error()));
    };
  }

  Probe probe_;
  FakeLoop loop_;
  CommandContext context_;
  std::vector<std::string> replies_;
};

TEST_F(CommandRunnerTest, RepliesInOrderEachAfterItsCommandFinished) {
  CommandRunner runner(kTable, context_, [this](auto task) { loop_.post(std::move(task)); });
  runner.submit("slow", R"({"tag":"a"})", record("first"));
  runner.submit("window", "{}", record("second"));
  runner.submit("nope", "{}", record("third"));
  // The window command waits for the worker command before it, and nothing has replied yet.
  EXPECT_TRUE(replies_.empty());
  release();
  loop_.run_until([this] { return replies_.size() == 3; });
  EXPECT_EQ(replies_, (std::vector<std::string>{"first: \"slow done\"", "second: {\"ok\":true}",
                                                "third: error Unrecognised command 'nope'"}));
  // The unknown name gets an error reply but starts no command, so only two names appear in
  // `started`.
  EXPECT_EQ(probe_.started, (std::vector<std::string>{"slow a", "window"}));
  EXPECT_TRUE(probe_.worker_ran_elsewhere);
}

TEST_F(CommandRunnerTest, WorkerFailuresAndExceptionsBecomeTheCommandsMessage) {
  CommandRunner runner(kTable, context_, [this](auto task) { loop_.post(std::move(task)); });
  runner.submit("throws", "{}", record("a"));
  runner.submit("fails", "{}", record("b"));
  // The repeated key makes the arguments invalid under the strict reading. Only the prefix is
  // checked because the parser's own wording follows it.
  runner.submit("fails", "{\"x\":1,\"x\":2}", record("c"));
  loop_.run_until([this] { return replies_.size() == 3; });
  EXPECT_EQ(replies_[0], "a: error Command throws failed: disk on fire");
  EXPECT_EQ(replies_[1], "b: error Failed to load PDF 'x.pdf': file is damaged");
  EXPECT_EQ(replies_[2].rfind("c: error Command fails: arguments are not valid JSON: ", 0), 0u)
      << replies_[2];
}

TEST_F(CommandRunnerTest, StopWaitsForTheRunningCommandAndDropsTheRest) {
  CommandRunner runner(kTable, context_, [this](auto task) { loop_.post(std::move(task)); });
  runner.submit("slow", R"({"tag":"running"})", record("running"));
  runner.submit("slow", R"({"tag":"queued"})", record("queued"));
  // This spins until the first slow command holds the worker, so stop() is called while a command
  // is running and the second one is still queued.
  for (bool started = false; !started;) {
    std::lock_guard<std::mutex> guard(probe_.lock);
    started = !probe_.started.empty();
  }
  // Closing the window while the first command still works.
  std::thread closer([this] { release(); });
  runner.stop();
  closer.join();
  EXPECT_TRUE(probe_.slow_finished);
  // After stop() a submission starts nothing. The loop is never run in this test, so no reply
  // could have been recorded either.
  runner.submit("window", "{}", record("after"));
  EXPECT_EQ(probe_.started, (std::vector<std::string>{"slow running"}));
  EXPECT_TRUE(replies_.empty());
}

}  // namespace
}  // namespace tallyvale::desktop
