// export: one accounting export of a statement, to standard output or to a file that is
// replaced whole, never left half written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <span>

#include "command.h"
#include "tallyvale/export_format.h"
#include "tallyvale/sha256.h"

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

// Writes a temporary file beside the target and renames it over the target, so a full disk or
// a crash never leaves a good earlier file truncated.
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

Outcome write_stdout(std::span<const uint8_t> bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    return std::string("Failed to write standard output: ") + std::strerror(errno);
  }
  return std::nullopt;
}

int fail(const std::string& message) {
  std::cerr << message << '\n';
  return 1;
}

int run_export(const Args& args) {
  const std::string format_text = args.required_option("--format");
  Result<std::string> input = read_input(args);
  if (!input) return finish(input);
  Result<StatementResult> statement = read_statement(input.value());
  if (!statement) return fail("Invalid StatementResult JSON: " + statement.error());
  const std::string format_id = normalize_export_format(format_text);
  const std::optional<ExportFormat> format = parse_export_format(format_id);
  if (!format) return fail("Unsupported export format '" + format_id + "'");

  ExportBinaryResult rendered;
  try {
    rendered = render_export(statement.value(), *format);
  } catch (const std::exception& e) {
    return fail(std::string("Serialization error: ") + e.what());
  }

  const std::optional<std::string> output = args.option("-o");
  if (!output) {
    const Outcome written = write_stdout(rendered.bytes);
    return written ? fail(*written) : 0;
  }
  if (const Outcome saved = save_replacing(*output, rendered.bytes)) return fail(*saved);

  OrderedJson receipt = OrderedJson::object();
  receipt["format"] = format_id;
  receipt["outputPath"] = *output;
  receipt["filename"] = rendered.filename;
  receipt["byteSize"] = rendered.bytes.size();
  receipt["sha256"] = to_hex(sha256(std::string_view(
      reinterpret_cast<const char*>(rendered.bytes.data()), rendered.bytes.size())));
  receipt["exportedCount"] = rendered.exported_count;
  receipt["totalCount"] = rendered.total_count;
  return finish(write_json(receipt, style_of(args)));
}

}  // namespace

const Command kExportCommand = {
    "export",
    "write a statement as QBO, IIF, CSV, Xero CSV or an XLSX audit workbook",
    "Usage: tallyvale-cli export [FILE|-] --format ID [-o PATH] [--pretty]\n"
    "\n"
    "Reads a StatementResult JSON (FILE, or standard input for - or no FILE) and renders\n"
    "one export. ID is qbo, iif, csv (or standard_csv), xero (or xero_csv) or xlsx, in any\n"
    "letter case. Without -o the file's bytes go to standard output. With -o the file is\n"
    "written beside PATH and renamed over it, so an earlier file is replaced whole or not at\n"
    "all, and a JSON receipt is printed: format, outputPath, filename (the suggested name),\n"
    "byteSize, sha256, exportedCount and totalCount.\n",
    {.value_options = {"--format", "-o"}, .flags = {"--pretty", "--help"}},
    run_export,
};

}  // namespace tallyvale::cli
