#include "tallyvale/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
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

// Truncates and writes in place: only for devices and pipes, which rename would replace.
Result<bool> write_in_place(const std::string& path, std::span<const uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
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

// Creates a uniquely named file beside `path`; 0666 lets the kernel apply the umask (and a
// default ACL) exactly as for a new target, without touching the process-wide umask.
int create_temporary(const std::string& path, std::string& temp) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::random_device seed;
  std::mt19937_64 generator(
      (static_cast<uint64_t>(seed()) << 32) ^ seed() ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".tallyvale-";
    for (int i = 0; i < 6; ++i)
      name += kLetters[generator() % kLetters.size()];
    temp = folder + name;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

Result<bool> replace_file(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                          TargetName name) {
  const bool user_chosen = name == TargetName::kUserChosen;
  const std::string path = user_chosen ? resolve_link(target.string()) : target.string();
  struct stat existing {};
  // A generated name is looked at itself: rename then replaces a link or a pipe found there.
  const bool exists =
      (user_chosen ? ::stat(path.c_str(), &existing) : ::lstat(path.c_str(), &existing)) == 0;
  if (user_chosen && exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
    return write_in_place(path, bytes);  // /dev/null, a FIFO: rename would replace the node
  }

  std::string temp;
  const int fd = create_temporary(path, temp);
  // Never a fallback to writing in place: a failure midway would leave the old file truncated.
  if (fd < 0) return system_failure(errno);
  // A replaced file keeps its own mode; a failure here only leaves the default mode.
  if (exists && S_ISREG(existing.st_mode)) (void)::fchmod(fd, existing.st_mode & 07777);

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
