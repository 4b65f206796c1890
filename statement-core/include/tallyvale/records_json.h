// JSON forms of the records. Output writes every key in its fixed order (absent as null);
// input is strict: a missing required key, a duplicated key or a wrong type rejects the whole
// document with a message that names the key, while unknown keys are ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tallyvale/records.h"
#include "tallyvale/result.h"

namespace tallyvale {

using OrderedJson = nlohmann::ordered_json;

// An absent value as null.
template <class T>
OrderedJson or_null(const std::optional<T>& value) {
  return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

// The records' own JSON forms, in order; found for any record with a to_json of its own.
template <class T>
OrderedJson array_of(const std::vector<T>& items) {
  OrderedJson out = OrderedJson::array();
  for (const T& item : items)
    out.push_back(to_json(item));
  return out;
}

OrderedJson to_json(const PageSpan& span);
// A source box's edge as JSON holds it: to the hundredth of a point, as the spans it comes from,
// and 0 for what is no finite number. Readers keep it so too, so that a statement read back
// is the one written.
double box_edge(double value);

OrderedJson to_json(const SourceBox& box);  // [x0, y0, x1, y1]
OrderedJson to_json(const PrintedSource& source);
OrderedJson to_json(const BalanceSource& source);
OrderedJson to_json(const ReadingEvidence& evidence);
OrderedJson to_json(const Transaction& transaction);
OrderedJson to_json(const StatementMetadata& metadata);
OrderedJson to_json(const RowDiscrepancy& row);
OrderedJson to_json(const ReconciliationSummary& summary);
OrderedJson to_json(const StatementResult& statement);

enum class JsonStyle { kCompact, kPretty };

// Compact, or indented by two spaces. Invalid UTF-8 in texts is replaced, never fatal.
std::string write_json(const OrderedJson& value, JsonStyle style = JsonStyle::kCompact);

// The same text as write_json(to_json(record), style), written without building the JSON tree
// first (json_writer.h): the page sends whole statements back and forth after every edit.
class JsonWriter;
void write_to(JsonWriter& out, const SourceBox& box);
void write_to(JsonWriter& out, const PrintedSource& source);
void write_to(JsonWriter& out, const BalanceSource& source);
void write_to(JsonWriter& out, const ReadingEvidence& evidence);
void write_to(JsonWriter& out, const Transaction& transaction);
void write_to(JsonWriter& out, const StatementMetadata& metadata);
void write_to(JsonWriter& out, const RowDiscrepancy& row);
void write_to(JsonWriter& out, const ReconciliationSummary& summary);
void write_to(JsonWriter& out, const StatementResult& statement);
std::string write_json(const StatementResult& statement, JsonStyle style = JsonStyle::kCompact);

// How deep arrays and objects may nest in any JSON the engine or the desktop app reads: records
// need four levels, and the bound keeps hostile text from costing memory and stack per level.
inline constexpr std::size_t kMaxJsonDepth = 64;

// Parses JSON text, rejecting a key that occurs twice in one object and values nested more than
// kMaxJsonDepth deep. The message names the place ("transactions[2].fitid: duplicate key",
// "[0][0]...[0]: values nested more than 64 deep") or repeats the parser's description.
Result<nlohmann::json> parse_json_strict(std::string_view text);

// Readers of already parsed values; messages name the key by its path.
Result<std::vector<PageSpan>> page_spans_from_json(const nlohmann::json& value);
Result<StatementResult> statement_from_json(const nlohmann::json& value);
Result<std::vector<StatementResult>> statements_from_json(const nlohmann::json& value);

// The records read straight from the text (records_json_reader.h); a text that reader leaves,
// every bad one included, goes through parse_json_strict and the readers above, whose messages
// these return.
Result<std::vector<PageSpan>> read_page_spans(std::string_view text);
Result<StatementResult> read_statement(std::string_view text);
Result<std::vector<StatementResult>> read_statements(std::string_view text);

}  // namespace tallyvale
