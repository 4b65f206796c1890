// The engine's JSON entry points, shared by the desktop commands, the command-line tool and
// the WebAssembly boundary. Each returns JSON text or one message; none throws.
#pragma once

#include <string>
#include <string_view>

#include "tallyvale/export_format.h"
#include "tallyvale/reading_choices.h"
#include "tallyvale/records_json.h"
#include "tallyvale/result.h"

namespace tallyvale {

inline constexpr std::string_view kEngineVersion = "statement-core/0.1.0";

// A JSON array of PageSpan and the source file name in, StatementResult JSON out.
// Fails with "Invalid PageSpan JSON: ..." or "Serialization error: ...".
Result<std::string> parse_statement_spans(std::string_view spans_json, std::string_view file_name,
                                          JsonStyle style = JsonStyle::kCompact);

// The same input through the whole reading chain: the standard reading, and the careful
// reading when the standard one does not reconcile. `careful` says which gave the statement.
// `choices` are the user's, as for run_reading_chain.
struct StatementReadingJson {
  std::string statement_json;
  bool careful = false;
};
Result<StatementReadingJson> read_statement_spans(std::string_view spans_json,
                                                  std::string_view file_name,
                                                  JsonStyle style = JsonStyle::kCompact,
                                                  const ReadingChoices& choices = {});

// StatementResult JSON in; directions, fitids and reconciliation recomputed; JSON out.
// Fails with "Invalid StatementResult JSON: ..." or "Serialization error: ...".
Result<std::string> reconcile_statement_json(std::string_view statement_json,
                                             JsonStyle style = JsonStyle::kCompact);

// A JSON array of StatementResult in, MergeResult JSON out; an empty array is the empty merge.
// Fails with "Invalid StatementResult[] JSON: ..." or "Serialization error: ...".
Result<std::string> merge_statements_json(std::string_view statements_json,
                                          JsonStyle style = JsonStyle::kCompact);

// StatementResult JSON and a text format identifier (qbo, iif, csv, standard_csv, xero,
// xero_csv) in, ExportResult JSON out. Fails with "Invalid StatementResult JSON: ...",
// "Unsupported text export format '...'" (the normalised identifier) or "Serialization error: ...".
Result<std::string> export_statement_text(std::string_view statement_json, std::string_view format);

// StatementResult JSON in, the audit workbook out. Fails with "Invalid StatementResult JSON: ...".
Result<ExportBinaryResult> export_statement_xlsx(std::string_view statement_json);

}  // namespace tallyvale
