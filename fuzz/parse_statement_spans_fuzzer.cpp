// parse_statement_spans and the whole reading chain (read_statement_spans, whose careful reading
// runs when the standard one does not reconcile) on any text: a message or a statement, and that
// statement is read again by reconcile and by every export. Both refuse the same spans.
#include "fuzz_check.h"
#include "statement_chain.h"
#include "tallyvale/entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallyvale;
  const std::string_view text = fuzz::as_text(data, size);
  const Result<std::string> statement = parse_statement_spans(text, "fuzz-statement.pdf");
  if (statement) fuzz::check_engine_statement(statement.value());
  const Result<StatementReadingJson> chain = read_statement_spans(text, "fuzz-statement.pdf");
  fuzz::require(chain.ok() == statement.ok(), "the reading chain and the first reading disagree");
  if (chain) fuzz::check_engine_statement(chain.value().statement_json);
  return 0;
}
