// The engine's JavaScript boundary (embind). Every entry takes and returns text; a failure
// raises a JavaScript Error whose message is the entry's failure text, and nothing partial
// is returned.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "tallyvale/entry.h"
#include "tallyvale/export_format.h"
#include "tallyvale/reading_choices.h"
#include "tallyvale/records_json.h"

namespace tallyvale::wasm {

namespace {

using emscripten::val;

template <class T>
T value_or_throw(Result<T> result) {
  if (!result) val::global("Error").new_(result.error()).throw_();
  return std::move(result).value();
}

// A JavaScript string of the text, decoded by the browser's TextDecoder: embind's own
// conversion of a std::string walks the bytes in JavaScript, which for a large statement costs
// more than the engine's work on it. The bytes are copied out of the module's memory first:
// decoding straight from a view of it is several times slower in Chromium.
val js_text(const std::string& text) {
  static const val decoder = val::global("TextDecoder").new_();
  const val view(emscripten::typed_memory_view(text.size(), text.data()));
  return decoder.call<val>("decode", val::global("Uint8Array").new_(view));
}

std::string engine_version() {
  return std::string(kEngineVersion) + " (browser wasm)";
}

val parse_spans(const std::string& spans_json, const std::string& file_name) {
  return js_text(value_or_throw(parse_statement_spans(spans_json, file_name)));
}

// The user's reading choices as the text of a JSON object ("locale", "statementType",
// "profile", "account"; absent or null means detect). The engine's own messages name a wrong
// member; text that is no JSON at all says so first.
Result<ReadingChoices> reading_choices_of(const std::string& choices_json) {
  Result<nlohmann::json> parsed = parse_json_strict(choices_json);
  if (!parsed) return Failure{"Invalid reading choices JSON: " + parsed.error()};
  return reading_choices_from_json(parsed.value());
}

// The whole reading chain: { statement: JSON text, careful: whether the careful reading gave it }.
val read_spans_as(const std::string& spans_json, const std::string& file_name,
                  const ReadingChoices& choices) {
  StatementReadingJson reading =
      value_or_throw(read_statement_spans(spans_json, file_name, JsonStyle::kCompact, choices));
  val out = val::object();
  out.set("statement", js_text(reading.statement_json));
  out.set("careful", reading.careful);
  return out;
}

val read_spans(const std::string& spans_json, const std::string& file_name) {
  return read_spans_as(spans_json, file_name, {});
}

// The same with the user's choices: a third argument, so that callers without choices keep
// calling with two.
val read_spans_with_choices(const std::string& spans_json, const std::string& file_name,
                            const std::string& choices_json) {
  const ReadingChoices choices = value_or_throw(reading_choices_of(choices_json));
  return read_spans_as(spans_json, file_name, choices);
}

val reconcile(const std::string& statement_json) {
  return js_text(value_or_throw(reconcile_statement_json(statement_json)));
}

val merge(const std::string& statements_json) {
  return js_text(value_or_throw(merge_statements_json(statements_json)));
}

val export_text(const std::string& statement_json, const std::string& format) {
  return js_text(value_or_throw(export_statement_text(statement_json, format)));
}

// The workbook with its bytes as a Uint8Array (a copy, independent of the module's memory).
val export_xlsx(const std::string& statement_json) {
  const ExportBinaryResult result = value_or_throw(export_statement_xlsx(statement_json));
  val out = val::object();
  val view(emscripten::typed_memory_view(result.bytes.size(), result.bytes.data()));
  out.set("bytes", val::global("Uint8Array").new_(view));
  out.set("filename", result.filename);
  out.set("mimeType", result.mime_type);
  out.set("exportedCount", static_cast<double>(result.exported_count));
  out.set("totalCount", static_cast<double>(result.total_count));
  return out;
}

}  // namespace

}  // namespace tallyvale::wasm

EMSCRIPTEN_BINDINGS(statement_core) {
  using namespace tallyvale::wasm;
  emscripten::function("engine_version", &engine_version);
  emscripten::function("parse_statement_spans", &parse_spans);
  // Overloaded by the number of arguments: (spans, file name) and (spans, file name, choices).
  emscripten::function("read_statement_spans", &read_spans);
  emscripten::function("read_statement_spans", &read_spans_with_choices);
  emscripten::function("reconcile_statement_json", &reconcile);
  emscripten::function("merge_statements_json", &merge);
  emscripten::function("export_statement_text", &export_text);
  emscripten::function("export_statement_xlsx", &export_xlsx);
}
