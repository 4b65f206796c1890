// The command queue and its worker thread.
#include "command_runner.h"

#include <exception>

namespace tallyvale::desktop {

CommandReply run_guarded(const CommandSpec& spec, std::string_view args_json,
                         CommandContext& context) {
  // Catching everything keeps an exception from leaving the worker thread's function, which would
  // end the process through std::terminate.
  try {
    Result<OrderedJson> result = run_command(spec, args_json, context);
    if (!result) return Failure{result.error()};
    return write_json(result.value());
  } catch (const std::exception& e) {
    return Failure{"Command " + std::string(spec.name) + " failed: " + e.what()};
  } catch (...) {
    return Failure{"Command " + std::string(spec.name) + " failed: unknown error"};
  }
}

CommandRunner::CommandRunner(std::span<const CommandSpec> table, CommandContext& context,
                             PostToWindowThread post)
    : table_(table), context_(context), post_(std::move(post)) {}

// Stopping joins the worker before `worker_` is destroyed; destroying a still-joinable std::thread
// would terminate the process.
CommandRunner::~CommandRunner() {
  stop();
}

void CommandRunner::submit(std::string name, std::string args_json, ReplyFn reply) {
  // After stop() the call is dropped and its reply is never called.
  if (stopped_) return;
  pending_.push_back(Call{std::move(name), std::move(args_json), std::move(reply)});
  pump();
}

void CommandRunner::pump() {
  // A call that arrives while a dialog runs its nested loop waits for the outer pump.
  if (pumping_) return;
  pumping_ = true;
  // While a worker command is busy nothing is taken, window commands included, so replies keep
  // arrival order.
  while (!busy_ && !stopped_ && !pending_.empty()) {
    Call call = std::move(pending_.front());
    pending_.pop_front();
    const CommandSpec* spec = nullptr;
    // No early exit: with duplicate names the last table entry wins.
    for (const CommandSpec& candidate : table_) {
      if (candidate.name == call.name) spec = &candidate;
    }
    if (spec == nullptr) {
      call.reply(Failure{unknown_command_message(call.name)});
    } else if (spec->thread == CommandThread::kWindow) {
      call.reply(run_guarded(*spec, call.args_json, context_));
    } else {
      // Set before starting so this loop ends; finish_worker_call clears it and pumps the next
      // call.
      busy_ = true;
      start_on_worker(*spec, std::move(call));
    }
  }
  pumping_ = false;
}

void CommandRunner::start_on_worker(const CommandSpec& spec, Call call) {
  if (!worker_.joinable()) worker_ = std::thread([this] { worker_loop(); });
  // Runs on the worker and posts the reply back to the window's thread; the weak pointer lets a
  // completion still queued after stop() see alive_ reset and do nothing.
  auto job = [this, &spec, call = std::move(call), alive = std::weak_ptr<bool>(alive_)]() mutable {
    CommandReply result = run_guarded(spec, call.args_json, context_);
    post_([this, alive, reply = std::move(call.reply), result = std::move(result)]() mutable {
      if (alive.expired()) return;
      finish_worker_call(std::move(reply), std::move(result));
    });
  };
  {
    std::lock_guard<std::mutex> guard(shared_.lock);
    // One slot is enough: busy_ keeps a second worker job from being set while one is pending or
    // running.
    shared_.job = std::move(job);
  }
  shared_.wake.notify_one();
}

void CommandRunner::finish_worker_call(ReplyFn reply, CommandReply result) {
  busy_ = false;
  if (stopped_) return;
  reply(std::move(result));
  pump();
}

void CommandRunner::worker_loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(shared_.lock);
      // Stopping is checked first, so a job still waiting in the slot when stop() runs is dropped.
      shared_.wake.wait(lock, [this] { return shared_.stopping || shared_.job.has_value(); });
      if (shared_.stopping) return;
      job = std::move(*shared_.job);
      shared_.job.reset();
    }
    job();
  }
}

// Calling it twice, as an explicit stop() followed by the destructor does, is harmless: the second
// call finds the worker already joined.
void CommandRunner::stop() {
  stopped_ = true;
  pending_.clear();
  {
    std::lock_guard<std::mutex> guard(shared_.lock);
    shared_.stopping = true;
  }
  shared_.wake.notify_one();
  if (worker_.joinable()) worker_.join();
  alive_.reset();
}

}  // namespace tallyvale::desktop
