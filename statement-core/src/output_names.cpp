#include "tallyvale/output_names.h"

namespace tallyvale {

namespace {

bool is_kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// A file name without its extension; a leading dot alone does not start an extension.
std::string_view file_stem(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return file_name;
  return file_name.substr(0, dot);
}

}  // namespace

std::string output_stem(std::string_view file_name) {
  std::string stem;
  const std::string_view source = file_stem(file_name);
  for (std::size_t i = 0; i < source.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(source[i]);
    if ((byte & 0xC0) == 0x80) continue;  // one "_" per character, not per byte
    stem.push_back(is_kept(source[i]) ? source[i] : '_');
  }
  return stem.empty() ? "statement" : stem;
}

std::string output_file_name(std::string_view stem, ExportFormat format) {
  std::string name(stem);
  switch (format) {
    case ExportFormat::kQbo:
      return name + ".qbo";
    case ExportFormat::kIif:
      return name + ".iif";
    case ExportFormat::kStandardCsv:
      return name + ".csv";
    case ExportFormat::kAuditXlsx:
      return name + "_audit.xlsx";
    case ExportFormat::kXeroCsv:
      return name + "_xero.csv";
  }
  return name;
}

}  // namespace tallyvale
