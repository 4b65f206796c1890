// Text rules shared by every stage: Unicode white space, ASCII case folding,
// character-safe cutting and strict digit reading.
#pragma once

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tallyvale::text {

// Byte length of the Unicode white-space character that starts at `pos`, or 0.
// Covers ASCII space and controls 9-13, U+0085, U+00A0 (PDF byte A0 decodes to it),
// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
std::size_t space_length_at(std::string_view s, std::size_t pos);

// Byte length of the white-space character that ends right before `end`, or 0.
std::size_t space_length_before(std::string_view s, std::size_t end);

std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
std::string_view trim(std::string_view s);

// Non-empty pieces between runs of white space.
std::vector<std::string_view> split_whitespace(std::string_view s);

// Pieces between single occurrences of `separator`, empty pieces kept.
std::vector<std::string_view> split(std::string_view s, char separator);

char to_lower_ascii(char c);
char to_upper_ascii(char c);
std::string to_lower_ascii(std::string_view s);
std::string to_upper_ascii(std::string_view s);
// Capital letters of ASCII, Latin-1 ("É") and Cyrillic ("Д") in small letters; every letter
// keeps its byte length, and every other byte stays.
std::string to_lower_letters(std::string_view s);

bool starts_with_ignore_case(std::string_view s, std::string_view prefix);
bool ends_with_ignore_case(std::string_view s, std::string_view suffix);
// Position of the first ASCII-case-insensitive occurrence of `needle`, or npos.
std::size_t find_ignore_case(std::string_view s, std::string_view needle);

bool is_ascii_digit(char c);
bool all_ascii_digits(std::string_view s);  // false for an empty text

// The first `count` characters (code points) of a UTF-8 text; never cuts inside a sequence.
std::string_view first_chars(std::string_view s, std::size_t count);

// Bytes that should be UTF-8 (another program's output, a file name) as valid UTF-8 text:
// every maximal invalid subsequence becomes one U+FFFD; valid text passes unchanged.
std::string decode_utf8_lossy(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// Length of the well-formed UTF-8 sequence that starts at `pos`, or 0 for a stray, overlong,
// surrogate or truncated one; an ASCII byte is a sequence of 1.
std::size_t utf8_sequence_length(std::string_view s, std::size_t pos);

// Reads a non-empty run of ASCII digits as an unsigned or signed integer of type T.
// No sign, no white space, no trailing characters; nothing on overflow.
template <class T>
std::optional<T> parse_digits(std::string_view s) {
  static_assert(std::is_integral_v<T>);
  if (!all_ascii_digits(s)) return std::nullopt;
  T value{};
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (error != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace tallyvale::text
