/*
 * Provides byte-level text helpers over UTF-8 string views. Whitespace is recognised by its
 * encoded byte sequence, and that recognition drives trimming and whitespace splitting. Case
 * mapping covers ASCII plus a few two-byte letter ranges, and case-insensitive search compares
 * ASCII only. Validation, per-sequence length and lossy decoding share one lead-byte table that
 * rejects overlong forms and surrogates. Trim and split results are views into the caller's buffer
 * and live only as long as it does.
 */
#include "tallyvale/text.h"

#include <algorithm>

namespace tallyvale::text {

namespace {

unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

}  // namespace

// Returns the byte length of the whitespace character starting at pos, or 0 if there is none or
// pos is past the end. Space and tab through carriage return take one byte, U+0085 and U+00A0 take
// two, and the other listed Unicode spaces take three. The remaining length is checked before any
// following byte is read.
std::size_t space_length_at(std::string_view s, std::size_t pos) {
  if (pos >= s.size()) return 0;
  const unsigned char b0 = byte_at(s, pos);
  if (b0 == 0x20 || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
  const std::size_t left = s.size() - pos;
  if (b0 == 0xC2 && left >= 2) {
    const unsigned char b1 = byte_at(s, pos + 1);
    return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;
  }
  if (left < 3) return 0;
  const unsigned char b1 = byte_at(s, pos + 1);
  const unsigned char b2 = byte_at(s, pos + 2);
  if (b0 == 0xE1) return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;  // U+1680
  if (b0 == 0xE2 && b1 == 0x80) {
    const bool en_quad_to_hair = b2 >= 0x80 && b2 <= 0x8A;           // U+2000-U+200A
    const bool separators = b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF;  // U+2028, U+2029, U+202F
    return (en_quad_to_hair || separators) ? 3 : 0;
  }
  if (b0 == 0xE2 && b1 == 0x81) return b2 == 0x9F ? 3 : 0;    // U+205F
  if (b0 == 0xE3) return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;  // U+3000
  return 0;
}

// Tries lengths 1 to 3 ending at end, and a length counts only when the space found there is
// exactly that long. For "a\xC2\xA0" with end 3, length 1 sees a lone 0xA0 and gets 0; length 2
// sees C2 A0 and returns 2.
std::size_t space_length_before(std::string_view s, std::size_t end) {
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    if (space_length_at(s, end - len) == len) return len;
  }
  return 0;
}

std::string_view trim_start(std::string_view s) {
  std::size_t pos = 0;
  // The loop stops at the first non-space byte, or at the end, where space_length_at returns 0.
  while (std::size_t len = space_length_at(s, pos))
    pos += len;
  return s.substr(pos);
}

std::string_view trim_end(std::string_view s) {
  std::size_t end = s.size();
  while (std::size_t len = space_length_before(s, end))
    end -= len;
  return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
  return trim_end(trim_start(s));
}

// A run of any mix of whitespace acts as one separator, and leading or trailing spaces produce no
// empty tokens, so "  a\tb " gives {"a","b"}. A non-space byte advances by one.
std::vector<std::string_view> split_whitespace(std::string_view s) {
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  std::size_t start = 0;
  while (pos < s.size()) {
    if (std::size_t len = space_length_at(s, pos)) {
      if (pos > start) tokens.push_back(s.substr(start, pos - start));
      pos += len;
      start = pos;
    } else {
      ++pos;
    }
  }
  if (pos > start) tokens.push_back(s.substr(start, pos - start));
  return tokens;
}

// Unlike split_whitespace, empty fields are kept: "a,,b" gives {"a","","b"}, and "" gives {""}, so
// there is always at least one part.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(separator, start);
    if (at == std::string_view::npos) break;
    parts.push_back(s.substr(start, at - start));
    start = at + 1;
  }
  parts.push_back(s.substr(start));
  return parts;
}

char to_lower_ascii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
char to_upper_ascii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

std::string to_lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = to_lower_ascii(c);
  return out;
}

// Lowers ASCII, the Latin-1 capitals À to Þ except ×, and Cyrillic А to Я plus Ё. Every mapping
// keeps two bytes per letter, so the output is the same length as the input.
std::string to_lower_letters(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto lead = static_cast<unsigned char>(out[i]);
    if (lead < 0x80) {
      out[i] = to_lower_ascii(out[i]);
      continue;
    }
    // Only two-byte letters change; any other byte of a sequence is never 0xC3 or 0xD0.
    if ((lead != 0xC3 && lead != 0xD0) || i + 1 >= out.size()) continue;
    const auto next = static_cast<unsigned char>(out[i + 1]);
    if (next < 0x80 || next > 0xBF) continue;  // not a sequence
    if (lead == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
      out[i + 1] = static_cast<char>(next + 0x20);  // À..Þ but × -> à..þ
    } else if (lead == 0xD0 && next >= 0x90 && next <= 0x9F) {
      out[i + 1] = static_cast<char>(next + 0x20);  // А..П -> а..п
    } else if (lead == 0xD0 && next >= 0xA0 && next <= 0xAF) {
      // For example Р (D0 A0) becomes р (D1 80): the lead moves to D1 and the second byte drops by
      // 0x20.
      out[i] = static_cast<char>(0xD1);  // Р..Я -> р..я
      out[i + 1] = static_cast<char>(next - 0x20);
    } else if (lead == 0xD0 && next == 0x81) {
      out[i] = static_cast<char>(0xD1);  // Ё -> ё
      out[i + 1] = static_cast<char>(0x91);
    }
    // Skips the second byte of a well-formed pair so it is not examined again as a lead.
    ++i;
  }
  return out;
}

std::string to_upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = to_upper_ascii(c);
  return out;
}

namespace {

bool equal_ignore_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return to_lower_ascii(x) == to_lower_ascii(y);
         });
}

}  // namespace

bool starts_with_ignore_case(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equal_ignore_case(s.substr(0, prefix.size()), prefix);
}

bool ends_with_ignore_case(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && equal_ignore_case(s.substr(s.size() - suffix.size()), suffix);
}

// A plain scan that tries every start position. An empty needle matches at 0.
std::size_t find_ignore_case(std::string_view s, std::string_view needle) {
  if (needle.size() > s.size()) return std::string_view::npos;
  for (std::size_t i = 0; i + needle.size() <= s.size(); ++i) {
    if (equal_ignore_case(s.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// An empty string is not all digits.
bool all_ascii_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return is_ascii_digit(c); });
}

// Counts characters by their lead bytes, skipping continuation bytes after each one, so a
// multi-byte character is never cut. For "é!" with count 1 the view is the two bytes of é. The
// input is not validated.
std::string_view first_chars(std::string_view s, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < s.size(); ++n) {
    ++pos;
    // Continuation bytes (10xxxxxx) belong to the character already counted.
    while (pos < s.size() && (byte_at(s, pos) & 0xC0) == 0x80)
      ++pos;
  }
  return s.substr(0, pos);
}

namespace {

// The number of continuation bytes a lead byte needs, and the inclusive range its second byte must
// fall in.
struct Utf8Lead {
  int continuation_count;
  unsigned char second_min;  // the second byte's range excludes overlong forms and surrogates
  unsigned char second_max;
};

// Nothing (a count of -1) for bytes that cannot start a sequence.
Utf8Lead utf8_lead(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

}  // namespace

// Valid sequences are copied unchanged. A bad or truncated one becomes a single U+FFFD, and end
// stops at the first offending byte, so that byte is read again as a new lead. For example E2 41
// gives U+FFFD then "A". A stray continuation byte gives one U+FFFD each.
std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const Utf8Lead lead = utf8_lead(b);
    std::size_t end = i + 1;
    bool valid = lead.continuation_count > 0;
    for (int k = 0; valid && k < lead.continuation_count; ++k) {
      if (end >= bytes.size()) {
        valid = false;
        break;
      }
      const auto c = static_cast<unsigned char>(bytes[end]);
      const unsigned char min = k == 0 ? lead.second_min : 0x80;
      const unsigned char max = k == 0 ? lead.second_max : 0xBF;
      if (c < min || c > max) {
        valid = false;
        break;
      }
      ++end;
    }
    if (valid) {
      out.append(bytes.substr(i, end - i));
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
    }
    i = end;
  }
  return out;
}

// An empty string is valid.
bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// Requires pos < s.size(). Returns 0 for a byte that cannot lead, a sequence cut short by the end,
// or a bad second or later byte. The remaining size is checked before s[pos + 1] is read.
std::size_t utf8_sequence_length(std::string_view s, std::size_t pos) {
  const auto b = static_cast<unsigned char>(s[pos]);
  if (b < 0x80) return 1;
  const Utf8Lead lead = utf8_lead(b);
  const auto length = static_cast<std::size_t>(lead.continuation_count + 1);
  if (lead.continuation_count < 0 || s.size() - pos < length) return 0;
  const auto second = static_cast<unsigned char>(s[pos + 1]);
  if (second < lead.second_min || second > lead.second_max) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if ((static_cast<unsigned char>(s[pos + k]) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace tallyvale::text
