// The engine's JavaScript boundary (embind). Every entry takes and returns text; a failure
// raises a JavaScript Error whose message is the entry's failure text, and nothing partial
// is returned.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "tallyvale/entry.h"
#include "tallyvale/export_format.h"

namespace tallyvale::wasm {

namespace {

using emscripten::val;

template <class T>
T value_or_throw(Result<T> result) {
  if (!result) val::global("Error").new_(result.error()).throw_();
  return std::move(result).value();
}

std::string engine_version() { return std::string(kEngineVersion) + " (browser wasm)"; }

std::string parse_spans(const std::string& spans_json, const std::string& file_name) {
  return value_or_throw(parse_statement_spans(spans_json, file_name));
}

std::string reconcile(const std::string& statement_json) {
  return value_or_throw(reconcile_statement_json(statement_json));
}

std::string merge(const std::string& statements_json) {
  return value_or_throw(merge_statements_json(statements_json));
}

std::string export_text(const std::string& statement_json, const std::string& format) {
  return value_or_throw(export_statement_text(statement_json, format));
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
  emscripten::function("reconcile_statement_json", &reconcile);
  emscripten::function("merge_statements_json", &merge);
  emscripten::function("export_statement_text", &export_text);
  emscripten::function("export_statement_xlsx", &export_xlsx);
}
