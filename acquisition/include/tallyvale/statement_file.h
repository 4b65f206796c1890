// The one way a statement PDF comes off the disk, for the command-line tool, the Watch Folder
// and the desktop app alike: opened once without waiting on anyone, checked to be a regular file
// of at most 1 GiB, and read whole from that same descriptor, so that what is hashed, parsed and
// rendered is one set of bytes.
#pragma once

#include <cstddef>
#include <string>

#include "tallyvale/result.h"

namespace tallyvale {

// Larger files are refused before a byte is read: no statement comes near it, and it keeps a
// batch over a folder of strangers' files within memory.
inline constexpr std::size_t kMaxStatementFileBytes = std::size_t{1} << 30;

// Whether the last part of the path may be a symbolic link. A path the user typed may name a
// link; a file found in the inbox may not, since a link could lead the run outside the inbox.
enum class StatementLinks { kFollow, kRefuse };

// The whole file, or "Failed to load PDF '{path}': {reason}" with the system's description of
// the problem, "Is a directory", "the file is a symbolic link", "not a regular file" (a pipe or a
// device, which could block the reader forever) or "the file is larger than 1 GiB".
Result<std::string> read_statement_file(const std::string& path, StatementLinks links);

}  // namespace tallyvale
