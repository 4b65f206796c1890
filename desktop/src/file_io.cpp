// POSIX file operations behind the commands: exclusive creation and complete writes.
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace tallyvale::desktop {

namespace {

std::string system_error_text(int error) {
  return std::generic_category().message(error);
}

// Writes every byte, resuming after short writes and interrupted calls; 0 or errno.
int write_all(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

// Writes, flushes and closes `fd`, keeping the first error; 0 or errno.
int finish_file(int fd, std::string_view bytes) {
  int error = write_all(fd, bytes);
  // A full disk may only show when the data is flushed.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

constexpr int kNameAttempts = 16;

}  // namespace

uint64_t wall_clock_nanoseconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch);
  return nanoseconds.count() < 0 ? 0 : static_cast<uint64_t>(nanoseconds.count());
}

Result<std::filesystem::path> write_private_temp_file(std::string_view prefix,
                                                      std::string_view suffix,
                                                      std::string_view bytes) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) return Failure{ec.message()};
  int error = EEXIST;
  for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
    const std::filesystem::path path =
        folder /
        (std::string(prefix) + std::to_string(wall_clock_nanoseconds()) + std::string(suffix));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = errno;
      continue;
    }
    error = finish_file(fd, bytes);
    if (error == 0) return path;
    ::unlink(path.c_str());
  }
  return Failure{system_error_text(error)};
}

RemoveFileOnExit::~RemoveFileOnExit() {
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

}  // namespace tallyvale::desktop
