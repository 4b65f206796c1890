// Short facts read out of a transaction's description: the payee, a check number and a
// reference token.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallyvale {

// The counterparty: the description cut before the first payee cut marker (" - ", " PPD ", ...)
// that stands past its first few bytes, at most 32 characters.
std::string payee_from_description(std::string_view description);

// Three to eight digits after a check marker ("CHECK # 1043" -> "1043").
std::optional<std::string> extract_check_number(std::string_view text);

// Four or more letters, digits, "-" or "_" after a reference marker ("REF #A1B2C3" -> "A1B2C3").
std::optional<std::string> extract_reference(std::string_view text);

struct DescriptionIds {
  std::optional<std::string> check_number;
  std::optional<std::string> reference;
};

// Both of the above from one reading of the text.
DescriptionIds extract_description_ids(std::string_view text);

}  // namespace tallyvale
