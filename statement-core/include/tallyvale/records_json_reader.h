// The records read straight from JSON text, without a document tree in between: what
// read_statement and the other text readers of records_json.h try first.
//
// These give a value only for a document that parse_json_strict and the readers of
// records_json.h accept, and then exactly their records. For anything else they give nothing:
// for an error, whose message only those readers word, and for the few valid forms left to them
// (a byte order mark, an integer beyond 64 bits, a number of more than 63 characters, more than
// 64 unknown keys in one record) and for values nested more than 64 deep, which all readers
// refuse.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "tallyvale/records.h"

namespace tallyvale {

std::optional<StatementResult> read_statement_direct(std::string_view text);
std::optional<std::vector<StatementResult>> read_statements_direct(std::string_view text);
std::optional<std::vector<PageSpan>> read_page_spans_direct(std::string_view text);

}  // namespace tallyvale
