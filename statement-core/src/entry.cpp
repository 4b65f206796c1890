/*
 * Wraps each processing stage so that JSON text goes in and JSON text or bytes come out, with
 * every failure returned as a Failure carrying a message. Each entry point first reads its input
 * (page spans, one statement, or an array of statements) and prefixes a read error with the kind
 * of input it expected. It then hands the parsed value to the stage and writes the result through
 * serialize, which turns exceptions into failures. The text export always writes compact JSON. The
 * xlsx export returns bytes and catches exceptions itself, because its result never passes through
 * serialize.
 */
#include "tallyvale/entry.h"

#include <exception>

#include "tallyvale/merge_json.h"
#include "tallyvale/parse.h"
#include "tallyvale/statement_reading.h"
#include "tallyvale/xlsx_export.h"

namespace tallyvale {

namespace {

// Records with a write_json(record, style) of their own, and JSON trees.
template <class T>
Result<std::string> serialize(const T& value, JsonStyle style) {
  // Any std::exception thrown by write_json becomes a Failure whose text is "Serialization error:
  // " plus the exception's message; exceptions of other types still propagate.
  try {
    return write_json(value, style);
  } catch (const std::exception& e) {
    return Failure{std::string("Serialization error: ") + e.what()};
  }
}

}  // namespace

Result<std::string> parse_statement_spans(std::string_view spans_json, std::string_view file_name,
                                          JsonStyle style) {
  Result<std::vector<PageSpan>> spans = read_page_spans(spans_json);
  if (!spans) return Failure{"Invalid PageSpan JSON: " + spans.error()};
  return serialize(without_sources(parse_statement(spans.value(), file_name)), style);
}

Result<StatementReadingJson> read_statement_spans(std::string_view spans_json,
                                                  std::string_view file_name, JsonStyle style,
                                                  const ReadingChoices& choices) {
  Result<std::vector<PageSpan>> spans = read_page_spans(spans_json);
  if (!spans) return Failure{"Invalid PageSpan JSON: " + spans.error()};
  // The careful flag of the reading travels beside the JSON in StatementReadingJson, not inside
  // the written statement.
  StatementReading reading = run_reading_chain(spans.value(), file_name, {}, choices);
  Result<std::string> json = serialize(reading.statement, style);
  if (!json) return Failure{json.error()};
  return StatementReadingJson{std::move(json).value(), reading.careful};
}

Result<std::string> reconcile_statement_json(std::string_view statement_json, JsonStyle style) {
  Result<StatementResult> statement = read_statement(statement_json);
  if (!statement) return Failure{"Invalid StatementResult JSON: " + statement.error()};
  return serialize(reconcile_statement(std::move(statement).value()), style);
}

Result<std::string> merge_statements_json(std::string_view statements_json, JsonStyle style) {
  Result<std::vector<StatementResult>> statements = read_statements(statements_json);
  if (!statements) return Failure{"Invalid StatementResult[] JSON: " + statements.error()};
  return serialize(merge_statements(std::move(statements).value()), style);
}

Result<std::string> export_statement_text(std::string_view statement_json,
                                          std::string_view format) {
  Result<StatementResult> statement = read_statement(statement_json);
  if (!statement) return Failure{"Invalid StatementResult JSON: " + statement.error()};
  // Two cases reach the same "Unsupported" failure: an unknown identifier, and "xlsx", which
  // parses but has no text writer. The message quotes the identifier trimmed and lower-cased, so "
  // XLSX " is reported as 'xlsx'.
  const std::optional<ExportFormat> parsed = parse_export_format(format);
  std::optional<ExportResult> result;
  if (parsed) result = render_text_export(statement.value(), *parsed);
  if (!result) {
    return Failure{"Unsupported text export format '" + normalize_export_format(format) + "'"};
  }
  // This entry point takes no style, so the export result is always written compact.
  return serialize(to_json(*result), JsonStyle::kCompact);
}

Result<ExportBinaryResult> export_statement_xlsx(std::string_view statement_json) {
  Result<StatementResult> statement = read_statement(statement_json);
  if (!statement) return Failure{"Invalid StatementResult JSON: " + statement.error()};
  // The workbook is bytes rather than JSON, so serialize's catch does not apply and the same
  // message prefix is built here.
  try {
    return export_audit_xlsx(statement.value());
  } catch (const std::exception& e) {
    // Only an archive beyond 4 GiB or exhausted memory end here.
    return Failure{std::string("Serialization error: ") + e.what()};
  }
}

}  // namespace tallyvale
