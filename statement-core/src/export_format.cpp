// The five accounting exports: their identifiers, suggested file names and MIME types, and one
// dispatch over the writers.
#include "tallyvale/export_format.h"

#include <array>

#include "tallyvale/csv_export.h"
#include "tallyvale/export_fields.h"
#include "tallyvale/iif_export.h"
#include "tallyvale/qbo_export.h"
#include "tallyvale/text.h"
#include "tallyvale/xlsx_export.h"

namespace tallyvale {

namespace {

struct FormatIdentifier {
  std::string_view id;
  ExportFormat format;
};

// Seven identifiers name five formats: "csv" and "standard_csv" are aliases, as are "xero" and
// "xero_csv". Lookup is an exact match on the normalized form.
constexpr std::array<FormatIdentifier, 7> kIdentifiers = {{
    {"qbo", ExportFormat::kQbo},
    {"iif", ExportFormat::kIif},
    {"csv", ExportFormat::kStandardCsv},
    {"standard_csv", ExportFormat::kStandardCsv},
    {"xero", ExportFormat::kXeroCsv},
    {"xero_csv", ExportFormat::kXeroCsv},
    {"xlsx", ExportFormat::kAuditXlsx},
}};

// The suffix follows the stem, so "bank.pdf" exported as kXeroCsv is named "bank-xero.csv".
std::string_view suffix_of(ExportFormat format) {
  switch (format) {
    case ExportFormat::kQbo:
      return ".qbo";
    case ExportFormat::kIif:
      return ".iif";
    case ExportFormat::kStandardCsv:
      return ".csv";
    case ExportFormat::kXeroCsv:
      return "-xero.csv";
    case ExportFormat::kAuditXlsx:
      return "-audit.xlsx";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

}  // namespace

// Trimming comes before lower-casing, so " CSV " and "csv" both parse as kStandardCsv.
std::string normalize_export_format(std::string_view identifier) {
  return text::to_lower_ascii(text::trim(identifier));
}

std::optional<ExportFormat> parse_export_format(std::string_view identifier) {
  const std::string normalized = normalize_export_format(identifier);
  for (const FormatIdentifier& entry : kIdentifiers) {
    if (entry.id == normalized) return entry.format;
  }
  return std::nullopt;
}

std::string export_file_name(std::string_view statement_file_name, ExportFormat format) {
  return export_stem(statement_file_name) + std::string(suffix_of(format));
}

std::string_view export_mime_type(ExportFormat format) {
  switch (format) {
    case ExportFormat::kQbo:
      return "application/vnd.intu.qbo";
    case ExportFormat::kIif:
      return "text/plain;charset=utf-8";
    case ExportFormat::kStandardCsv:
    case ExportFormat::kXeroCsv:
      return "text/csv;charset=utf-8";
    case ExportFormat::kAuditXlsx:
      return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  }
  return "";
}

// Both counts are the statement's number of transactions; no rows are filtered here.
ExportResult make_export_result(const StatementResult& statement, ExportFormat format,
                                std::string content) {
  return ExportResult{
      .content = std::move(content),
      .filename = export_file_name(statement.metadata.file_name, format),
      .mime_type = std::string(export_mime_type(format)),
      .exported_count = statement.transactions.size(),
      .total_count = statement.transactions.size(),
  };
}

// Keys are camelCase and are set in this order.
OrderedJson to_json(const ExportResult& result) {
  OrderedJson json = OrderedJson::object();
  json["content"] = result.content;
  json["filename"] = result.filename;
  json["mimeType"] = result.mime_type;
  json["exportedCount"] = result.exported_count;
  json["totalCount"] = result.total_count;
  return json;
}

// The spreadsheet export has no text form, so it yields nullopt like an unknown value.
std::optional<ExportResult> render_text_export(const StatementResult& statement,
                                               ExportFormat format) {
  switch (format) {
    case ExportFormat::kQbo:
      return export_qbo(statement);
    case ExportFormat::kIif:
      return export_iif(statement);
    case ExportFormat::kStandardCsv:
      return export_standard_csv(statement);
    case ExportFormat::kXeroCsv:
      return export_xero_csv(statement);
    case ExportFormat::kAuditXlsx:
      break;
  }
  return std::nullopt;
}

// A text export is copied byte for byte into the binary result. A nullopt falls to the xlsx
// writer; only kAuditXlsx or an out-of-range value produces one.
ExportBinaryResult render_export(const StatementResult& statement, ExportFormat format) {
  std::optional<ExportResult> text = render_text_export(statement, format);
  if (!text) return export_audit_xlsx(statement);
  return ExportBinaryResult{
      .bytes = std::vector<uint8_t>(text->content.begin(), text->content.end()),
      .filename = std::move(text->filename),
      .mime_type = std::move(text->mime_type),
      .exported_count = text->exported_count,
      .total_count = text->total_count,
  };
}

}  // namespace tallyvale
