// Fixtures of the Watch Folder tests: the shipped samples, small PDFs and whole-file reads.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A readable PDF without any balance: it parses but can never reconcile.
inline void write_text_pdf(const std::filesystem::path& path) {
  TestPdf pdf;
  pdf.add_page("BT /F1 12 Tf 72 700 Td (Quarterly newsletter) Tj ET");
  pdf.write(path);
}

}  // namespace tallyvale::testing
