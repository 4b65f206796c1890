#include "tallyvale/watch_folder_manager.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>

#include "tallyvale/inbox.h"
#include "tallyvale/text.h"
#include "tallyvale/watch_batch.h"

namespace tallyvale {

struct WatchFolderManager::SharedStatus {
  mutable std::mutex mutex;
  WatchFolderStatus status;  // guarded by mutex; never held across a run, a scan or a sleep

  WatchFolderStatus copy() const {
    std::lock_guard lock(mutex);
    return status;
  }
};

// A stop wakes the watcher at once instead of after the rest of its interval, and cancels the
// OCR of a batch in progress instead of waiting for it.
struct WatchFolderManager::StopSignal {
  std::mutex mutex;
  std::condition_variable changed;
  bool requested = false;           // guarded by mutex
  std::atomic<bool> cancel{false};  // what the batch's OCR looks at; set with `requested`

  void request() {
    {
      std::lock_guard lock(mutex);
      requested = true;
      cancel = true;
    }
    changed.notify_all();
  }

  // Waits up to `interval`; true when a stop was requested.
  bool wait_for(std::chrono::milliseconds interval) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, interval, [this] { return requested; });
  }
};

namespace {

using SharedStatus = WatchFolderManager::SharedStatus;
using StopSignal = WatchFolderManager::StopSignal;

// Runs one batch for the watcher and records its outcome. A fault of any kind is recorded as
// the run's error, so it can never end the process.
void run_and_record(const WatchFolderConfig& config, const std::atomic<bool>& cancel,
                    SharedStatus& shared) {
  Result<WatchFolderRunResult> result = Failure{std::string()};
  try {
    result = run_watch_batch(config, std::nullopt, &cancel);
  } catch (const std::exception& e) {
    result = Failure{std::string("Watch Folder run failed: ") + e.what()};
  } catch (...) {
    result = Failure{std::string("Watch Folder run failed")};
  }
  const uint64_t finished = unix_seconds_now();
  std::lock_guard lock(shared.mutex);
  if (!result) {
    shared.status.last_error = result.error();
    return;
  }
  shared.status.last_run_unix = finished;
  ++shared.status.total_runs;
  shared.status.last_report = std::move(result.value());
  shared.status.last_error.reset();
}

// The watcher thread: a batch whenever the inbox's (size, last-write second) picture changes.
void poll_inbox(WatchFolderConfig config, std::chrono::milliseconds interval,
                std::shared_ptr<StopSignal> stop, std::shared_ptr<SharedStatus> shared) {
  // The same trimmed folder the batch reads, so a padded path is watched too.
  const std::filesystem::path inbox(std::string(text::trim(config.inbox_dir)));
  InboxSnapshot baseline = scan_inbox(inbox);
  while (!stop->wait_for(interval)) {
    InboxSnapshot current = scan_inbox(inbox);
    if (current == baseline) continue;
    baseline = std::move(current);
    run_and_record(config, stop->cancel, *shared);
  }
  std::lock_guard lock(shared->mutex);
  shared->status.running = false;
}

}  // namespace

OrderedJson to_json(const WatchFolderStatus& status) {
  OrderedJson out = OrderedJson::object();
  out["running"] = status.running;
  out["inboxDir"] = or_null(status.inbox_dir);
  out["outputDir"] = or_null(status.output_dir);
  out["exportFormats"] = status.export_formats;
  out["lastRunUnix"] = or_null(status.last_run_unix);
  out["totalRuns"] = status.total_runs;
  out["lastReport"] = status.last_report ? to_json(*status.last_report) : OrderedJson(nullptr);
  out["lastError"] = or_null(status.last_error);
  return out;
}

std::chrono::milliseconds clamp_poll_interval(uint64_t poll_interval_ms) {
  return std::chrono::milliseconds(std::clamp<uint64_t>(poll_interval_ms, 500, 60000));
}

WatchFolderManager::WatchFolderManager() : status_(std::make_shared<SharedStatus>()) {}

WatchFolderManager::~WatchFolderManager() {
  stop();
}

Result<WatchFolderStatus> WatchFolderManager::start(const WatchFolderConfig& config,
                                                    const std::atomic<bool>* cancel) {
  Result<WatchFolderRunResult> first = run_watch_batch(config, std::nullopt, cancel);
  if (!first) return Failure{first.error()};
  stop();
  {
    std::lock_guard lock(status_->mutex);
    WatchFolderStatus& status = status_->status;
    status.running = true;
    status.inbox_dir = config.inbox_dir;
    status.output_dir = config.output_dir;
    status.export_formats = config.export_formats;
    status.last_run_unix = unix_seconds_now();
    status.total_runs = 1;
    status.last_report = std::move(first.value());
    status.last_error.reset();
  }
  auto signal = std::make_shared<StopSignal>();
  std::thread watcher(poll_inbox, config, clamp_poll_interval(config.poll_interval_ms), signal,
                      status_);
  {
    std::lock_guard lock(thread_mutex_);
    // Only when two starts raced: the other watcher is told to stop and left to end alone.
    if (stop_signal_) stop_signal_->request();
    if (thread_.joinable()) thread_.detach();
    thread_ = std::move(watcher);
    stop_signal_ = std::move(signal);
  }
  return status_->copy();
}

WatchFolderStatus WatchFolderManager::stop() {
  {
    std::lock_guard lock(thread_mutex_);
    if (stop_signal_) stop_signal_->request();
    if (thread_.joinable()) thread_.join();
    stop_signal_.reset();
  }
  std::lock_guard lock(status_->mutex);
  status_->status.running = false;
  return status_->status;
}

WatchFolderStatus WatchFolderManager::status() const {
  return status_->copy();
}

}  // namespace tallyvale
