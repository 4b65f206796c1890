// Which files of an inbox folder are statements to take: the batch run's listing, and the
// poller's cheap picture of the folder that tells when to run again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tallyvale/result.h"

namespace tallyvale {

// True when the text after the last dot is exactly "pdf" in any ASCII case.
bool has_pdf_extension(std::string_view file_name);

// The regular files with a PDF extension whose names do not start with a dot, in byte order of
// their names (upper case before lower case). Symbolic links are never taken, so a link cannot
// make a run read outside the inbox. The failure is the system's description of why the folder
// cannot be listed.
Result<std::vector<std::filesystem::path>> list_inbox_pdfs(const std::filesystem::path& inbox);

// File name (as valid UTF-8) -> (size in bytes, last-write second since 1970, 0 before then).
using InboxSnapshot = std::map<std::string, std::pair<uint64_t, uint64_t>>;

// Regular files with a PDF extension, dot-names included (adding one still counts as a change).
// A folder that cannot be listed gives an empty snapshot.
InboxSnapshot scan_inbox(const std::filesystem::path& inbox);

}  // namespace tallyvale
