// merge_statements_json on any text: a message or a merge whose statement the engine reads
// again.
#include <nlohmann/json.hpp>

#include "fuzz_check.h"
#include "statement_chain.h"
#include "tallyvale/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallyvale;
  const Result<std::string> merge = merge_statements_json(fuzz::as_text(data, size));
  if (!merge) return 0;
  const nlohmann::json parsed = nlohmann::json::parse(merge.value(), nullptr, false);
  fuzz::require(parsed.is_object() && parsed.contains("merged"),
                "the merge wrote no merged statement");
  fuzz::check_engine_statement(parsed["merged"].dump());
  return 0;
}
