#include "interrupt.h"

#include <pthread.h>

namespace tallyvale::cli {

Interrupts::Interrupts() {
  sigemptyset(&signals_);
  sigaddset(&signals_, SIGINT);
  sigaddset(&signals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_mask_);
  waiter_ = std::thread(&Interrupts::wait_for_signals, this);
}

Interrupts::~Interrupts() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  // The waiter takes this signal, aimed at it alone, as its cue to end.
  pthread_kill(waiter_.native_handle(), SIGTERM);
  waiter_.join();
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

bool Interrupts::wait_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [this] { return requested_.load(); });
}

std::string Interrupts::description() const {
  const int number = signal_.load();
  return std::string("Interrupted by ") + (number == SIGTERM  ? "SIGTERM"
                                           : number == SIGINT ? "SIGINT"
                                                              : "a signal");
}

void Interrupts::wait_for_signals() {
  for (;;) {
    int number = 0;
    if (sigwait(&signals_, &number) != 0) continue;
    {
      const std::lock_guard lock(mutex_);
      if (closing_) return;
      if (!requested_) {
        signal_ = number;
        requested_ = true;
        arrived_.notify_all();
        continue;
      }
    }
    // Asked twice: the work did not stop soon enough for the user, so the signal takes its
    // ordinary course and ends the process.
    signal(number, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
    raise(number);
  }
}

}  // namespace tallyvale::cli
