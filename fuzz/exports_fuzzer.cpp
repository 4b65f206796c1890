// The five exports (QBO, IIF, generic CSV, Xero CSV, the audit workbook) on the same text:
// each gives a message or its file, and they agree on whether the statement is readable.
#include "statement_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tallyvale::fuzz::export_all(tallyvale::fuzz::as_text(data, size));
  return 0;
}
