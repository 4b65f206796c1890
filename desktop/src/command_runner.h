// Runs the page's command calls one at a time, in the order they arrive, each reply after its
// command finished. Dialogs run on the window's thread; parsing, OCR, saving and the Watch
// Folder run on one worker thread, so the window keeps painting while they work, and their
// replies are handed back to the window's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "commands.h"
#include "platform.h"

namespace tallyvale::desktop {

class CommandRunner {
 public:
  // Queues a task for the window's thread; callable from any thread.
  using PostToWindowThread = std::function<void(std::function<void()>)>;

  CommandRunner(std::span<const CommandSpec> table, CommandContext& context,
                PostToWindowThread post);
  ~CommandRunner();
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // Window's thread only; may be called again from inside a dialog's nested loop.
  void submit(std::string name, std::string args_json, ReplyFn reply);

  // Window's thread only: waits for the command in progress on the worker, drops the calls
  // not yet started, and ends the worker. Later submissions are dropped.
  void stop();

 private:
  struct Call {
    std::string name;
    std::string args_json;
    ReplyFn reply;
  };

  // What the worker thread shares with the window's thread, under `lock`.
  struct WorkerShared {
    std::mutex lock;
    std::condition_variable wake;
    std::optional<std::function<void()>> job;
    bool stopping = false;
  };

  void pump();
  void start_on_worker(const CommandSpec& spec, Call call);
  void finish_worker_call(ReplyFn reply, CommandReply result);
  void worker_loop();

  std::span<const CommandSpec> table_;
  CommandContext& context_;
  PostToWindowThread post_;

  // Window's thread only.
  std::deque<Call> pending_;
  bool busy_ = false;     // a worker command is in progress
  bool pumping_ = false;  // pump() is on the stack (a dialog may nest a loop inside it)
  bool stopped_ = false;
  // Shared with posted completions, which must not touch a runner that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  WorkerShared shared_;
  std::thread worker_;
};

// Runs one command, turning its value into compact JSON text and any exception into the
// command's failure message.
CommandReply run_guarded(const CommandSpec& spec, std::string_view args_json,
                         CommandContext& context);

}  // namespace tallyvale::desktop
