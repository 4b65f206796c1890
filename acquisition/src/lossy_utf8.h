// Bytes that should be UTF-8, such as another program's output, as valid UTF-8 text.
#pragma once

#include <string>
#include <string_view>

namespace tallyvale {

// Every maximal invalid subsequence becomes one U+FFFD; valid text passes unchanged.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace tallyvale
