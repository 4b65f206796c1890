// Strict base64 decoding: any text that a canonical encoder would not have produced is refused,
// so a payload damaged in transit never turns into a different PDF.
#include "base64.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace tallyvale::desktop {

namespace {

// Marks "=" in the table, apart from the digits 0 to 63 and kInvalid; any negative value is not a
// digit.
constexpr int8_t kPadding = -2;
constexpr int8_t kInvalid = -1;

// Maps each of the 256 byte values to its 6-bit digit, the character's position in `letters`, so
// 'A' is 0 and '/' is 63.
constexpr std::array<int8_t, 256> make_alphabet() {
  std::array<int8_t, 256> values{};
  values.fill(kInvalid);
  constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    values[static_cast<unsigned char>(letters[i])] = static_cast<int8_t>(i);
  }
  values['='] = kPadding;
  return values;
}

constexpr std::array<int8_t, 256> kValues = make_alphabet();

Failure invalid_character(char c, std::size_t offset) {
  const auto byte = static_cast<unsigned char>(c);
  char shown[48];
  // Printable ASCII other than space is quoted as itself; space, control bytes and bytes above
  // 0x7E are shown in hex, so a tab at offset 5 reads "invalid byte 0x09 at offset 5".
  if (byte >= 0x21 && byte < 0x7f) {
    std::snprintf(shown, sizeof shown, "invalid character '%c'", c);
  } else {
    std::snprintf(shown, sizeof shown, "invalid byte 0x%02X", byte);
  }
  return Failure{std::string(shown) + " at offset " + std::to_string(offset)};
}

}  // namespace

Result<std::string> decode_base64_strict(std::string_view text) {
  std::string bytes;
  // Four characters decode to at most three bytes, so this is enough before padding shortens the
  // end.
  bytes.reserve(text.size() / 4 * 3);
  // This first pass checks every character before the length, so a stray byte is reported even
  // when the length is also wrong.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int8_t value = kValues[static_cast<unsigned char>(text[i])];
    if (value == kInvalid) return invalid_character(text[i], i);
    // Padding may only close the text: one or two "=" as its last characters.
    if (value == kPadding && i + 2 < text.size()) {
      return Failure{"padding '=' before the end at offset " + std::to_string(i)};
    }
  }
  if (text.size() % 4 != 0) {
    return Failure{"length " + std::to_string(text.size()) + " is not a multiple of 4"};
  }
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const int8_t a = kValues[static_cast<unsigned char>(text[i])];
    const int8_t b = kValues[static_cast<unsigned char>(text[i + 1])];
    const int8_t c = kValues[static_cast<unsigned char>(text[i + 2])];
    const int8_t d = kValues[static_cast<unsigned char>(text[i + 3])];
    if (a == kPadding || b == kPadding || (c == kPadding && d != kPadding)) {
      return Failure{"padding '=' before the end at offset " + std::to_string(i)};
    }
    // Example "TWE=": T=19, W=22 and E=4 give 0x4D6100, the bytes 'M' and 'a', with the low 8 bits
    // zero as required.
    const uint32_t group = (static_cast<uint32_t>(a) << 18) | (static_cast<uint32_t>(b) << 12) |
                           (c == kPadding ? 0u : static_cast<uint32_t>(c) << 6) |
                           (d == kPadding ? 0u : static_cast<uint32_t>(d));
    bytes.push_back(static_cast<char>(group >> 16));
    if (c == kPadding) {
      // The low 4 bits of the second digit land in the masked bits; a canonical encoder leaves
      // them zero, so "TQ==" decodes to 'M' but "TR==" is refused.
      if ((group & 0xffff) != 0) return Failure{"non-zero bits after the last byte"};
      break;
    }
    bytes.push_back(static_cast<char>((group >> 8) & 0xff));
    if (d == kPadding) {
      if ((group & 0xff) != 0) return Failure{"non-zero bits after the last byte"};
      break;
    }
    bytes.push_back(static_cast<char>(group & 0xff));
  }
  return bytes;
}

}  // namespace tallyvale::desktop
