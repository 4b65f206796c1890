// The desktop app's strict base64 decoder on any text: refused, or exactly three bytes for every
// four characters less one per "=".
#include "base64.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallyvale;
  const std::string_view text = fuzz::as_text(data, size);
  const Result<std::string> bytes = desktop::decode_base64_strict(text);
  if (!bytes) {
    fuzz::require(!bytes.error().empty(), "a refusal without a reason");
    return 0;
  }
  fuzz::require(text.size() % 4 == 0, "a length that is not a multiple of 4 was accepted");
  std::size_t padding = 0;
  while (padding < text.size() && text[text.size() - 1 - padding] == '=')
    ++padding;
  fuzz::require(bytes.value().size() == text.size() / 4 * 3 - padding,
                "the decoded length does not match the text's");
  return 0;
}
