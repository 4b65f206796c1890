// Payee, check number and reference: markers are found on the lower-cased text and the value
// is read from the text as printed, right after the marker.
#include "tallyvale/description_fields.h"

#include <span>

#include "tallyvale/text.h"
#include "tallyvale/vocabulary.h"

namespace tallyvale {

namespace {

constexpr std::size_t kMaxPayeeChars = 32;
// A marker this close to the start would leave no payee at all.
constexpr std::size_t kMinPayeeCutPosition = 3;

constexpr std::size_t kMinCheckDigits = 3;
constexpr std::size_t kMaxCheckDigits = 8;
constexpr std::size_t kMinReferenceChars = 4;

bool is_reference_char(char c) {
  return text::is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '_';
}

// For each marker in order: the run of accepted characters after it (white space skipped),
// when its length is within the bounds. Markers are found in `lower`, the text lower-cased;
// lower-casing is ASCII only, so positions agree and the value is read from the text as printed.
template <class Accept>
std::optional<std::string> value_after_marker(std::string_view text, std::string_view lower,
                                              std::span<const std::string_view> markers,
                                              std::size_t min_length, std::size_t max_length,
                                              Accept accept) {
  for (std::string_view marker : markers) {
    const std::size_t at = lower.find(marker);
    if (at == std::string_view::npos) continue;
    const std::string_view rest = text::trim_start(text.substr(at + marker.size()));
    std::size_t length = 0;
    while (length < rest.size() && accept(rest[length]))
      ++length;
    if (length >= min_length && length <= max_length) return std::string(rest.substr(0, length));
  }
  return std::nullopt;
}

std::optional<std::string> check_number_in(std::string_view text, std::string_view lower) {
  return value_after_marker(text, lower, vocabulary::kCheckNumberMarkers, kMinCheckDigits,
                            kMaxCheckDigits, [](char c) { return text::is_ascii_digit(c); });
}

std::optional<std::string> reference_in(std::string_view text, std::string_view lower) {
  return value_after_marker(text, lower, vocabulary::kReferenceMarkers, kMinReferenceChars,
                            std::string_view::npos, is_reference_char);
}

}  // namespace

std::string payee_from_description(std::string_view description) {
  std::string_view payee = text::trim(description);
  for (std::string_view marker : vocabulary::kPayeeCutMarkers) {
    const std::size_t at = payee.find(marker);
    if (at != std::string_view::npos && at >= kMinPayeeCutPosition) payee = payee.substr(0, at);
  }
  payee = text::trim(payee);
  if (payee.size() > kMaxPayeeChars) {
    payee = text::trim_end(text::first_chars(payee, kMaxPayeeChars));
  }
  return std::string(payee);
}

std::optional<std::string> extract_check_number(std::string_view text) {
  return check_number_in(text, text::to_lower_ascii(text));
}

std::optional<std::string> extract_reference(std::string_view text) {
  return reference_in(text, text::to_lower_ascii(text));
}

DescriptionIds extract_description_ids(std::string_view text) {
  const std::string lower = text::to_lower_ascii(text);
  return {check_number_in(text, lower), reference_in(text, lower)};
}

}  // namespace tallyvale
