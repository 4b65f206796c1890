#include "tallyvale/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tallyvale {

namespace {

Failure system_failure(int error) {
  return Failure{std::generic_category().message(error)};
}

// Writes every byte, resuming after short writes and interrupted calls; 0 or errno.
int write_all(int fd, std::span<const uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Truncates and writes in place: for devices and pipes, and for folders that hold no new file.
Result<bool> write_in_place(const std::string& path, std::span<const uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return system_failure(errno);
  int error = write_all(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return system_failure(error);
  return true;
}

// A symbolic link stays a link: the file it points to is the one replaced.
std::string resolve_link(const std::string& path) {
  struct stat link_status {};
  if (::lstat(path.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;  // a dangling link: rename replaces the link itself
  std::string result(resolved);
  std::free(resolved);
  return result;
}

// The mode a new file would get, or the replaced file's own.
mode_t mode_for(bool exists, const struct stat& existing) {
  if (exists && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

Result<bool> replace_file(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
  const std::string path = resolve_link(target.string());
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    return write_in_place(path, bytes);  // /dev/null, a FIFO: rename would replace the node
  }

  const std::size_t slash = path.rfind('/');
  std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                     ".tallyvale-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    // The folder refuses new files but the target itself may still be writable.
    if (errno == EACCES || errno == EPERM) return write_in_place(path, bytes);
    return system_failure(errno);
  }
  // mkstemp creates the file as 0600; a failure here only leaves it private, so it is not fatal.
  (void)::fchmod(fd, mode_for(exists, existing));

  int error = write_all(fd, bytes);
  // A full disk may only show when the data is flushed.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return system_failure(error);
  }
  return true;
}

}  // namespace tallyvale
