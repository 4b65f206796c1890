#include "tallyvale/statement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace tallyvale {

namespace {

Failure load_failure(const std::string& path, const std::string& reason) {
  return Failure{"Failed to load PDF '" + path + "': " + reason};
}

std::string system_text(int error) {
  return std::generic_category().message(error);
}

constexpr std::string_view kTooLarge = "the file is larger than 1 GiB";

// Closes the descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<std::string> read_statement_file(const std::string& path, StatementLinks links) {
  // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused just below.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == StatementLinks::kRefuse) flags |= O_NOFOLLOW;
  const Descriptor file(::open(path.c_str(), flags));
  if (file.get() < 0) {
    const int error = errno;
    if (error == ELOOP && links == StatementLinks::kRefuse) {
      return load_failure(path, "the file is a symbolic link");
    }
    return load_failure(path, system_text(error));
  }

  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return load_failure(path, system_text(errno));
  if (S_ISDIR(info.st_mode)) return load_failure(path, system_text(EISDIR));
  if (!S_ISREG(info.st_mode)) return load_failure(path, "not a regular file");
  if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > kMaxStatementFileBytes) {
    return load_failure(path, std::string(kTooLarge));
  }
  // A regular file after all: reads wait for the disk as usual (a locked file would not).
  const int status_flags = ::fcntl(file.get(), F_GETFL);
  if (status_flags >= 0) (void)::fcntl(file.get(), F_SETFL, status_flags & ~O_NONBLOCK);

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return load_failure(path, system_text(errno));
    if (n == 0) break;
    // The file may grow while it is read.
    if (static_cast<std::size_t>(n) > kMaxStatementFileBytes - bytes.size()) {
      return load_failure(path, std::string(kTooLarge));
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace tallyvale
