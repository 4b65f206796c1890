// The headless self-test: proves on this machine, without a window, that text extraction,
// reconciliation, discrepancy detection, OCR and the Watch Folder work end to end on the
// shipped sample statements.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tallyvale/records_json.h"

namespace tallyvale::desktop {

struct SelfTestCheck {
  std::string name;
  bool passed = false;
  std::string detail;  // a summary of what passed, or why it failed
};

struct SelfTestReport {
  std::string samples_dir;
  std::vector<SelfTestCheck> checks;

  bool all_passed() const;
};

// Keys app, version, os, arch, ocrEngine, samplesDir, allPassed, checks.
OrderedJson to_json(const SelfTestReport& report);

// The folder named by --samples-dir when it is a directory; otherwise the first folder holding
// chase-business-3p.pdf among apps/web/public/samples under the current directory and up to
// two levels above it, then apps/web/public/samples and samples beside the program and in up
// to seven folders above it, then the installed place, share/tallyvale/samples beside the
// program's folder (/usr/share/tallyvale/samples for /usr/bin/tallyvale).
std::optional<std::filesystem::path> find_samples_dir(
    const std::optional<std::string>& samples_dir,
    const std::optional<std::filesystem::path>& current_dir,
    const std::optional<std::filesystem::path>& program_path);

// The three checks over the samples in `samples_dir`, each run whatever the others gave.
SelfTestReport run_selftest_checks(const std::filesystem::path& samples_dir);

// Finds the samples, runs the checks and prints the report on `out`; exit status 0 when every
// check passed. Without samples, one error line on `err`, nothing on `out`, and status 1.
int run_headless_selftest(const std::optional<std::string>& samples_dir, std::ostream& out,
                          std::ostream& err);

}  // namespace tallyvale::desktop
