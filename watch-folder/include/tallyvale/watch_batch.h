// One Watch Folder run: every PDF of the inbox acquired, parsed and reconciled; the exports of
// each statement that reconciles to the cent written to the output folder, the others held back
// for review; and the manifest that records it all.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "tallyvale/manifest.h"
#include "tallyvale/result.h"
#include "tallyvale/watch_folder_config.h"

namespace tallyvale {

// Whole seconds since 1970-01-01 UTC; 0 when the clock is earlier.
uint64_t unix_seconds_now();

// Runs once over the inbox, using `timestamp` (or the clock, read once) for the whole run.
// A file that cannot be read or parsed is an entry of the manifest, never a failure of the run;
// the run fails, with one message and no manifest, only when a folder or an output file cannot
// be used. Exports and the manifest are replaced whole, never left truncated. Once `cancel` (not
// owned, may be null) is set, OCR stops: the file being read and every later one that needs OCR
// are entries with status error, "Extraction failed: OCR was cancelled".
Result<WatchFolderRunResult> run_watch_batch(const WatchFolderConfig& config,
                                             std::optional<uint64_t> timestamp = std::nullopt,
                                             const std::atomic<bool>* cancel = nullptr);

}  // namespace tallyvale
