#include "terminal_password.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <thread>

namespace tallyvale::cli {

namespace {

constexpr char kInterrupt = '\x03';     // Ctrl-C
constexpr char kEndOfInput = '\x04';    // Ctrl-D
constexpr char kKillLine = '\x15';      // Ctrl-U
constexpr char kDelete = '\x7f';        // Backspace on most terminals
constexpr char kBackspace = '\b';       // and on the others
constexpr int kPollMilliseconds = 100;  // how soon a cancel is noticed
// PDF passwords hold at most 127 bytes; a line beyond this is cut rather than kept in memory.
constexpr std::size_t kMaxPasswordBytes = 1024;

// The terminal without echo, line editing or signal keys while it lives; as it was afterwards.
class QuietTerminal {
 public:
  QuietTerminal() {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;
  ~QuietTerminal() { restore(); }

  bool active() const { return active_; }
  void restore() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    active_ = false;
  }

 private:
  termios saved_{};
  bool active_ = false;
};

bool cancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load();
}

// The next byte typed: nothing at the end of input or on a cancel.
std::optional<char> next_key(const std::atomic<bool>* cancel) {
  for (;;) {
    if (cancelled(cancel)) return std::nullopt;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, kPollMilliseconds);
    if (ready < 0 && errno != EINTR) return std::nullopt;
    if (ready <= 0) continue;
    char key = 0;
    const ssize_t n = ::read(STDIN_FILENO, &key, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return std::nullopt;
    return key;
  }
}

// A caller that turns signals into `cancel` (a thread that waits for them) sees the SIGINT sent
// to the process only once that thread took it: waiting a moment for it lets the caller stop at
// once rather than go on to its next piece of work.
void await_cancel(const std::atomic<bool>* cancel) {
  constexpr auto kStep = std::chrono::milliseconds(10);
  for (int i = 0; cancel != nullptr && !cancel->load() && i < 200; ++i)
    std::this_thread::sleep_for(kStep);
}

// Removes the last character, all of its UTF-8 bytes.
void erase_last_character(std::string& line) {
  while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
    line.pop_back();
  if (!line.empty()) line.pop_back();
}

}  // namespace

bool stdin_is_terminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> read_terminal_password(std::string_view prompt,
                                                  const std::atomic<bool>* cancel) {
  if (!stdin_is_terminal()) return std::nullopt;
  // Quiet before the question shows, so that nothing typed in answer is ever echoed.
  QuietTerminal terminal;
  if (!terminal.active()) return std::nullopt;
  std::cerr << prompt << std::flush;
  std::string line;
  for (;;) {
    const std::optional<char> key = next_key(cancel);
    if (!key || (*key == kEndOfInput && line.empty())) break;
    if (*key == '\n' || *key == '\r') {
      terminal.restore();
      std::cerr << '\n';
      return line;
    }
    if (*key == kInterrupt) {
      terminal.restore();
      std::cerr << '\n';
      ::kill(::getpid(), SIGINT);  // as if the terminal had sent it
      await_cancel(cancel);
      return std::nullopt;
    }
    if (*key == kDelete || *key == kBackspace) {
      erase_last_character(line);
    } else if (*key == kKillLine) {
      line.clear();
    } else if (static_cast<unsigned char>(*key) >= 0x20 && line.size() < kMaxPasswordBytes) {
      line.push_back(*key);
    }
  }
  terminal.restore();
  std::cerr << '\n';
  return std::nullopt;
}

}  // namespace tallyvale::cli
