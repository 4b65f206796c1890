// Strict base64 as the page sends file contents: the standard alphabet of RFC 4648 with "+" and
// "/", "=" padding required, no white space or line breaks anywhere.
#pragma once

#include <string>
#include <string_view>

#include "tallyvale/result.h"

namespace tallyvale::desktop {

// The decoded bytes, or a reason that names the first offending offset.
Result<std::string> decode_base64_strict(std::string_view text);

}  // namespace tallyvale::desktop
