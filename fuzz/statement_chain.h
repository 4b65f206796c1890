// The engine's own output fed back into its entry points: every StatementResult the engine
// writes must be read again by reconcile and by each of the five exports.
#pragma once

#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "tallyvale/entry.h"

namespace tallyvale::fuzz {

inline constexpr std::string_view kTextExportFormats[] = {"qbo", "iif", "csv", "xero"};

// Each export of `statement_json`; they succeed together or fail together, since all of them
// read the same document with the same reader.
inline bool export_all(std::string_view statement_json) {
  const bool workbook = export_statement_xlsx(statement_json).ok();
  for (const std::string_view format : kTextExportFormats) {
    require(export_statement_text(statement_json, format).ok() == workbook,
            "the exports disagree about whether the statement is readable");
  }
  return workbook;
}

// A statement the engine wrote: reconciled again and exported, both without a failure.
inline void check_engine_statement(const std::string& statement_json) {
  const Result<std::string> again = reconcile_statement_json(statement_json);
  require(again.ok(), "reconcile refused a statement the engine wrote");
  require(export_all(again.value()), "the exports refused a statement the engine wrote");
}

}  // namespace tallyvale::fuzz
