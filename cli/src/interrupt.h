// Ctrl-C (SIGINT) and termination requests (SIGTERM) turned into a flag that long work looks
// at, so that OCR stops its programs and removes its files before the tool exits. One thread
// waits for the signals with sigwait: no signal handler runs and nothing is global.
#pragma once

#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tallyvale::cli {

class Interrupts {
 public:
  // Blocks both signals in the calling thread, and so in every thread it starts afterwards:
  // construct it before any other thread. A second signal ends the process at once, as the
  // signal would without this class.
  Interrupts();
  // Ends the waiting thread and gives the calling thread its signal mask back.
  ~Interrupts();
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

  // Set once a signal has come: what OcrOptions::cancel and the Watch Folder point at.
  const std::atomic<bool>& flag() const { return requested_; }
  bool requested() const { return requested_.load(); }

  // Waits up to `timeout`; true when a signal has come.
  bool wait_for(std::chrono::milliseconds timeout);

  // "Interrupted by SIGINT" (or SIGTERM), once a signal has come.
  std::string description() const;
  // 128 plus the signal's number, as a shell reports a program that the signal ended.
  int exit_status() const { return 128 + signal_.load(); }

 private:
  void wait_for_signals();

  sigset_t signals_{};
  sigset_t previous_mask_{};
  std::atomic<bool> requested_{false};
  std::atomic<int> signal_{0};
  std::mutex mutex_;
  std::condition_variable arrived_;
  bool closing_ = false;  // guarded by mutex_
  std::thread waiter_;
};

}  // namespace tallyvale::cli
