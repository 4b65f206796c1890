// Fixtures of the Watch Folder tests: the shipped samples and small PDFs.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch.h"
#include "test_pdf.h"

namespace tallyvale::testing {

inline std::filesystem::path sample(const std::string& name) {
  return std::filesystem::path(TALLYVALE_SAMPLES_DIR) / name;
}

// The reconciling three-page sample under another name.
inline void copy_sample(const std::string& sample_name, const std::filesystem::path& target) {
  std::filesystem::copy_file(sample(sample_name), target,
                             std::filesystem::copy_options::overwrite_existing);
}

// A readable PDF without any balance: it parses but can never reconcile.
inline void write_text_pdf(const std::filesystem::path& path) {
  TestPdf pdf;
  pdf.add_page("BT /F1 12 Tf 72 700 Td (Quarterly newsletter) Tj ET");
  pdf.write(path);
}

}  // namespace tallyvale::testing
