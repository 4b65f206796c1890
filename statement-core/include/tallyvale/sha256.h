// SHA-256 digests and their hexadecimal text (libmd underneath, natively and in WebAssembly).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tallyvale {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::string_view bytes);

enum class HexCase { kLower, kUpper };

std::string to_hex(std::span<const uint8_t> bytes, HexCase letter_case = HexCase::kLower);

}  // namespace tallyvale
