/*
 * Finds the statement PDFs of an inbox folder in two forms: a sorted list of paths for a batch to
 * read, and a snapshot keyed by file name, with size and last-write second, that a poller compares
 * between scans. Both take only regular files with a .pdf extension in any letter case, and both
 * stop quietly at a listing error.
 */
#include "tallyvale/inbox.h"

#include <sys/stat.h>

#include <algorithm>

#include "tallyvale/text.h"

namespace tallyvale {

namespace {

namespace fs = std::filesystem;

// The entry's own status, links not followed; none when it is not a regular file.
bool regular_file_status(const fs::directory_entry& entry, struct stat& status) {
  // lstat, so a link to a PDF counts as a link and is left out.
  return ::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

bool has_pdf_extension(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = file_name.substr(dot + 1);
  // Exactly three letters after the last dot: "a.PDF" passes, while "a.pdfx" and "pdf" do not.
  return extension.size() == 3 && text::to_lower_ascii(extension) == "pdf";
}

Result<std::vector<fs::path>> list_inbox_pdfs(const fs::path& inbox) {
  std::error_code error;
  fs::directory_iterator it(inbox, error);
  if (error) return Failure{error.message()};
  std::vector<fs::path> taken;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;  // the listing ends early; what was read so far is taken
    const std::string name = it->path().filename().string();
    struct stat status {};
    if (name.starts_with('.') || !has_pdf_extension(name)) continue;
    if (regular_file_status(*it, status)) taken.push_back(it->path());
  }
  // Byte order of the names, so "B.pdf" comes before "a.pdf"; this position is the index each file
  // gets in a run.
  std::sort(taken.begin(), taken.end(), [](const fs::path& a, const fs::path& b) {
    return a.filename().native() < b.filename().native();
  });
  return taken;
}

InboxSnapshot scan_inbox(const fs::path& inbox) {
  InboxSnapshot snapshot;
  std::error_code error;
  fs::directory_iterator it(inbox, error);
  if (error) return snapshot;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    struct stat status {};
    // Hidden names are kept here, so a change to one changes the snapshot.
    if (!has_pdf_extension(name) || !regular_file_status(*it, status)) continue;
    const uint64_t seconds = status.st_mtim.tv_sec < 0 ? 0 : uint64_t(status.st_mtim.tv_sec);
    // Names that decode to the same text share one key, and the one listed later wins.
    snapshot[text::decode_utf8_lossy(name)] = {uint64_t(status.st_size), seconds};
  }
  return snapshot;
}

}  // namespace tallyvale
