/*
 * Builds export file names from a source file name and keeps them apart. output_stem reduces the
 * stem to ASCII letters, digits and hyphens, and output_file_name adds the suffix of an export
 * format. OutputNames::claim records each name's owner in owners_, keyed in lower case. A repeat
 * claim by the same owner gets the same name back, while another owner gets name_2, name_3 and so
 * on.
 */
#include "tallyvale/output_names.h"

#include "tallyvale/text.h"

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

// "name_{number}" before the extension: "a.qbo" -> "a_2.qbo", "a_audit.xlsx" -> "a_audit_2.xlsx".
std::string numbered(std::string_view name, std::size_t number) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) dot = name.size();
  return std::string(name.substr(0, dot)) + '_' + std::to_string(number) +
         std::string(name.substr(dot));
}

}  // namespace

std::string output_stem(std::string_view file_name) {
  std::string stem;
  const std::string_view source = file_stem(file_name);
  for (std::size_t i = 0; i < source.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(source[i]);
    // A UTF-8 lead byte becomes "_" and its continuation bytes are dropped, so "Café.pdf" gives
    // "Caf_".
    if ((byte & 0xC0) == 0x80) continue;  // one "_" per character, not per byte
    stem.push_back(is_kept(source[i]) ? source[i] : '_');
  }
  // Only an empty file name leaves the stem empty; ".pdf" keeps its leading dot as the stem and
  // gives "_pdf".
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

std::string OutputNames::claim(std::string_view name, std::size_t owner) {
  std::string candidate(name);
  for (std::size_t number = 2;; ++number) {
    // Lower-case keys make "A.qbo" and "a.qbo" collide. Numbers are always applied to the original
    // name, never to a numbered candidate, so a taken "a_2.qbo" leads to "a_3.qbo", not
    // "a_2_2.qbo".
    const auto [it, inserted] = owners_.try_emplace(text::to_lower_ascii(candidate), owner);
    if (inserted || it->second == owner) return candidate;
    candidate = numbered(name, number);
  }
}

}  // namespace tallyvale
