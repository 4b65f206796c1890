// The five accounting exports: their identifiers, suggested file names and MIME types, the
// records the writers return, and one dispatch over the writers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"
#include "tallyvale/records_json.h"

namespace tallyvale {

enum class ExportFormat : uint8_t { kQbo, kIif, kStandardCsv, kXeroCsv, kAuditXlsx };

// An identifier as it is compared: Unicode white space trimmed, ASCII letters lowered.
std::string normalize_export_format(std::string_view identifier);

// "qbo", "iif", "csv" or "standard_csv", "xero" or "xero_csv", "xlsx", after normalising;
// anything else, the empty text included, gives none.
std::optional<ExportFormat> parse_export_format(std::string_view identifier);

// The export stem of the statement's file name and the format's suffix: "jan-xero.csv".
std::string export_file_name(std::string_view statement_file_name, ExportFormat format);

std::string_view export_mime_type(ExportFormat format);

struct ExportResult {
  std::string content;
  std::string filename;
  std::string mime_type;
  uint64_t exported_count = 0;
  uint64_t total_count = 0;

  bool operator==(const ExportResult&) const = default;
};

struct ExportBinaryResult {
  std::vector<uint8_t> bytes;
  std::string filename;
  std::string mime_type;
  uint64_t exported_count = 0;
  uint64_t total_count = 0;

  bool operator==(const ExportBinaryResult&) const = default;
};

// The writers' common frame: the content with the suggested name, MIME type and both counts.
ExportResult make_export_result(const StatementResult& statement, ExportFormat format,
                                std::string content);

// Keys content, filename, mimeType, exportedCount, totalCount.
OrderedJson to_json(const ExportResult& result);

// Renders one of the four text formats; none for the workbook.
std::optional<ExportResult> render_text_export(const StatementResult& statement,
                                               ExportFormat format);

// Renders any of the five formats; a text format as its UTF-8 bytes.
ExportBinaryResult render_export(const StatementResult& statement, ExportFormat format);

}  // namespace tallyvale
