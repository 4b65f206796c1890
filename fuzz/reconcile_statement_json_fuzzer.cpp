// reconcile_statement_json on any text: a message or a statement that reconciles again to the
// same text, since reconciling recomputes everything it writes from what it reads.
#include "fuzz_check.h"
#include "tallyvale/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallyvale;
  const Result<std::string> once = reconcile_statement_json(fuzz::as_text(data, size));
  if (!once) return 0;
  const Result<std::string> twice = reconcile_statement_json(once.value());
  fuzz::require(twice.ok(), "reconcile refused its own output");
  fuzz::require(twice.value() == once.value(), "reconciling twice changed the statement");
  return 0;
}
