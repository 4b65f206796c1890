// The long-lived side of the Watch Folder: one background thread that polls the inbox and runs
// a batch whenever it changes, and the status the commands report.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tallyvale/manifest.h"
#include "tallyvale/records_json.h"
#include "tallyvale/result.h"
#include "tallyvale/watch_folder_config.h"

namespace tallyvale {

struct WatchFolderStatus {
  bool running = false;
  std::optional<std::string> inbox_dir;   // of the last successful start, untrimmed
  std::optional<std::string> output_dir;  // likewise
  std::vector<std::string> export_formats{"qbo", "xlsx"};  // as configured; an empty list stays
  std::optional<uint64_t> last_run_unix;
  uint64_t total_runs = 0;  // since the last successful start, its own run included
  std::optional<WatchFolderRunResult> last_report;
  std::optional<std::string> last_error;  // of the watcher's last run; cleared by a success

  bool operator==(const WatchFolderStatus&) const = default;
};

// Members in the order above, camelCase, absent values as null.
OrderedJson to_json(const WatchFolderStatus& status);

// Polling never runs faster than every 500 ms, and a stop never waits on more than 60 s.
std::chrono::milliseconds clamp_poll_interval(uint64_t poll_interval_ms);

class WatchFolderManager {
 public:
  WatchFolderManager();
  // Stops the watcher, cancelling the OCR of a batch in progress.
  ~WatchFolderManager();
  WatchFolderManager(const WatchFolderManager&) = delete;
  WatchFolderManager& operator=(const WatchFolderManager&) = delete;

  // Runs one batch now; when it succeeds, replaces any running watcher with one for `config`
  // and returns the new status. A failing batch changes nothing and returns its message.
  // `cancel` (not owned, may be null) cancels the OCR of this first batch, which runs on the
  // caller's thread.
  Result<WatchFolderStatus> start(const WatchFolderConfig& config,
                                  const std::atomic<bool>* cancel = nullptr);

  // Ends the watcher, if any. An OCR in progress is cancelled, and its file is recorded in the
  // manifest as an error that says so; the batch finishes without it, and the last values stay.
  WatchFolderStatus stop();

  WatchFolderStatus status() const;

  struct SharedStatus;  // the status and its lock, shared with the watcher thread
  struct StopSignal;    // one per watcher thread, so a new thread never sees an old stop

 private:
  std::shared_ptr<SharedStatus> status_;
  // The thread slot: the current watcher and its stop signal. Held by stop while it joins; the
  // watcher never takes it, so that wait cannot deadlock.
  std::mutex thread_mutex_;
  std::thread thread_;
  std::shared_ptr<StopSignal> stop_signal_;
};

}  // namespace tallyvale
