/*
 * Hashes a byte string with SHA-256 through the platform's sha2 context API, and renders a byte
 * span as hex text with two digits per byte in the chosen letter case.
 */
#include "tallyvale/sha256.h"

#include <sys/types.h>  // sha2.h uses u_int8_t and friends without including it

#include <sha2.h>

namespace tallyvale {

Sha256Digest sha256(std::string_view bytes) {
  SHA2_CTX context;
  SHA256Init(&context);
  SHA256Update(&context, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  Sha256Digest digest{};
  SHA256Final(digest.data(), &context);
  return digest;
}

std::string to_hex(std::span<const uint8_t> bytes, HexCase letter_case) {
  const char* digits = letter_case == HexCase::kUpper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // The high nibble goes first, so the byte 0x3F becomes "3f" in lower case and "3F" in upper
    // case.
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

}  // namespace tallyvale
