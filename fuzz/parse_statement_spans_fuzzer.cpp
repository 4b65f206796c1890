// parse_statement_spans on any text: a message or a statement, and that statement is read again
// by reconcile and by every export.
#include "fuzz_check.h"
#include "statement_chain.h"
#include "tallyvale/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallyvale;
  const Result<std::string> statement =
      parse_statement_spans(fuzz::as_text(data, size), "fuzz-statement.pdf");
  if (statement) fuzz::check_engine_statement(statement.value());
  return 0;
}
