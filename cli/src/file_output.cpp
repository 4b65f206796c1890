#include "file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tallyvale::cli {

namespace {

// A failure message, or none on success.
using Outcome = std::optional<std::string>;

std::string save_failure(const std::string& path, int error) {
  return "Failed to save export to '" + path + "': " + std::strerror(error);
}

int write_all(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Truncates and writes in place: for devices and pipes, and for folders that hold no new file.
Outcome write_direct(const std::string& shown, const std::string& path,
                     std::span<const uint8_t> bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return save_failure(shown, errno);
  int error = write_all(fd, bytes);
  if (close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return save_failure(shown, error);
  return std::nullopt;
}

// A symbolic link stays a link: the file it points to is replaced.
std::string resolve_link(const std::string& path) {
  struct stat link_status {};
  if (lstat(path.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;  // a dangling link: rename replaces the link itself
  std::string result(resolved);
  std::free(resolved);
  return result;
}

}  // namespace

Outcome save_replacing(const std::string& target, std::span<const uint8_t> bytes) {
  const std::string path = resolve_link(target);
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    return write_direct(target, path, bytes);  // /dev/null, a FIFO: rename would replace the node
  }

  const std::size_t slash = path.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                     ".tallyvale-export-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    // The folder refuses new files but the target itself may still be writable.
    if (errno == EACCES || errno == EPERM) return write_direct(target, path, bytes);
    return save_failure(target, errno);
  }

  mode_t mode = 0;
  if (exists && S_ISREG(existing.st_mode)) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // mkstemp creates the file as 0600; a failure here only leaves it private, so it is not fatal.
  (void)fchmod(fd, mode);

  int error = write_all(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    return save_failure(target, error);
  }
  return std::nullopt;
}

}  // namespace tallyvale::cli
