// Field text shared by every export writer: amounts, the file-name stem, CSV quoting and XML
// element text.
#include "tallyvale/export_fields.h"

#include <charconv>

namespace tallyvale {

namespace {

// Example: -5 gives 5, and the most negative int64 gives 9223372036854775808, which fits in
// uint64.
uint64_t magnitude_of(int64_t cents) {
  // Through unsigned arithmetic, so the most negative value needs no negation in int64.
  return cents < 0 ? uint64_t{0} - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
}

void append_signed(std::string& out, bool negative, uint64_t magnitude) {
  if (negative) out += '-';
  append_unsigned_cents(out, magnitude);
}

unsigned char byte_at(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

bool in_range(unsigned char b, unsigned char low, unsigned char high) {
  return b >= low && b <= high;
}

// Length of the well-formed UTF-8 sequence that starts at `pos` (a non-ASCII lead byte), or 0
// for a stray, overlong, surrogate or truncated sequence.
std::size_t utf8_sequence_length(std::string_view s, std::size_t pos) {
  const unsigned char b0 = byte_at(s, pos);
  const std::size_t left = s.size() - pos;
  auto continuation = [&](std::size_t i) { return (byte_at(s, pos + i) & 0xC0) == 0x80; };
  // Two-byte leads start at 0xC2 because 0xC0 and 0xC1 can only begin overlong forms.
  if (in_range(b0, 0xC2, 0xDF)) return left >= 2 && continuation(1) ? 2 : 0;
  if (in_range(b0, 0xE0, 0xEF)) {
    // Only the last byte is tested by mask here; the second byte's range test below also keeps it
    // within 0x80..0xBF.
    if (left < 3 || !continuation(2)) return 0;
    const unsigned char b1 = byte_at(s, pos + 1);
    // After 0xE0 the second byte must be at least 0xA0, which rules out overlong forms; after 0xED
    // it must be at most 0x9F, which rules out surrogates.
    const bool ok = b0 == 0xE0   ? in_range(b1, 0xA0, 0xBF)
                    : b0 == 0xED ? in_range(b1, 0x80, 0x9F)
                                 : in_range(b1, 0x80, 0xBF);
    return ok ? 3 : 0;
  }
  if (in_range(b0, 0xF0, 0xF4)) {
    if (left < 4 || !continuation(2) || !continuation(3)) return 0;
    const unsigned char b1 = byte_at(s, pos + 1);
    // After 0xF0 the second byte must be at least 0x90 (overlong); after 0xF4 it must be at most
    // 0x8F, keeping the code point at or below U+10FFFF.
    const bool ok = b0 == 0xF0   ? in_range(b1, 0x90, 0xBF)
                    : b0 == 0xF4 ? in_range(b1, 0x80, 0x8F)
                                 : in_range(b1, 0x80, 0xBF);
    return ok ? 4 : 0;
  }
  // Bytes 0x80..0xC1 and 0xF5..0xFF start no sequence.
  return 0;
}

// ASCII that element text carries unchanged.
bool is_plain_xml_byte(unsigned char b, bool keep_quotes) {
  // Controls, every non-ASCII byte and the three markup characters always leave the fast copy;
  // quotes leave it only when they are to be escaped.
  if (b < 0x20 || b >= 0x80 || b == '&' || b == '<' || b == '>') return false;
  return keep_quotes || (b != '"' && b != '\'');
}

bool is_stem_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Example: -12345 gives "-123.45" and 7 gives "0.07".
std::string format_cents(int64_t cents) {
  std::string out;
  append_cents(out, cents);
  return out;
}

void append_cents(std::string& out, int64_t cents) {
  append_signed(out, cents < 0, magnitude_of(cents));
}

std::string format_negated_cents(int64_t cents) {
  std::string out;
  append_negated_cents(out, cents);
  return out;
}

// The sign is flipped: 250 gives "-2.50" and -250 gives "2.50". Zero stays "0.00", since only a
// positive value gets the minus.
void append_negated_cents(std::string& out, int64_t cents) {
  append_signed(out, cents > 0, magnitude_of(cents));
}

// Always two fraction digits, taken from the remainder by 100: 105 gives "1.05".
void append_unsigned_cents(std::string& out, uint64_t cents) {
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, cents / 100);
  (void)error;  // 20 digits always fit
  out.append(digits, end);
  const uint64_t rest = cents % 100;
  out += '.';
  out += static_cast<char>('0' + rest / 10);
  out += static_cast<char>('0' + rest % 10);
}

std::string export_stem(std::string_view file_name) {
  const std::size_t slash = file_name.rfind('/');
  const std::string_view tail =
      slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  std::string_view stem = file_name;
  if (tail.ends_with(".pdf")) {
    stem = tail.substr(0, tail.size() - 4);
  } else if (file_name.ends_with(".PDF")) {
    stem = file_name.substr(0, file_name.size() - 4);
  }
  // A name that is only ".pdf", or ends in "/.pdf", leaves an empty stem and falls back to
  // "statement".
  if (stem.empty()) return "statement";

  std::string out;
  out.reserve(stem.size());
  // Each ASCII byte other than a letter, digit or '_' becomes '-': "bank stmt.pdf" gives
  // "bank-stmt".
  for (std::size_t pos = 0; pos < stem.size();) {
    const char c = stem[pos];
    if (byte_at(stem, pos) < 0x80) {
      out += is_stem_char(c) ? c : '-';
      ++pos;
      continue;
    }
    // One "-" per character; a byte that starts no valid sequence counts as one character.
    out += '-';
    const std::size_t length = utf8_sequence_length(stem, pos);
    pos += length == 0 ? 1 : length;
  }
  return out;
}

std::string csv_field(std::string_view text) {
  std::string out;
  append_csv_field(out, text);
  return out;
}

void append_csv_field(std::string& out, std::string_view text) {
  // A field without a comma, quote, CR or LF is written bare; otherwise it is quoted and each
  // quote is doubled, so a"b becomes "a""b".
  if (text.find_first_of(",\"\n\r") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Only the first byte is checked against the characters that open a spreadsheet formula.
bool starts_like_formula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// A leading apostrophe makes a spreadsheet read the cell as text: "=SUM(A1)" becomes "'=SUM(A1)".
std::string spreadsheet_text(std::string_view text) {
  if (!starts_like_formula(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 1);
  out += '\'';
  out += text;
  return out;
}

std::string csv_text_field(std::string_view text) {
  std::string out;
  append_csv_text_field(out, text);
  return out;
}

// The apostrophe is added before CSV quoting, so -1,5 is written as "'-1,5" inside quotes.
void append_csv_text_field(std::string& out, std::string_view text) {
  if (!starts_like_formula(text)) {
    append_csv_field(out, text);
    return;
  }
  append_csv_field(out, spreadsheet_text(text));
}

std::string xml_escape(std::string_view text) {
  std::string out;
  append_xml_escaped(out, text);
  return out;
}

void append_xml_escaped(std::string& out, std::string_view text, XmlQuotes quotes) {
  const bool keep_quotes = quotes == XmlQuotes::kKeep;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Copy the run of plain characters in one piece.
    const std::size_t run_start = pos;
    while (pos < text.size() && is_plain_xml_byte(byte_at(text, pos), keep_quotes))
      ++pos;
    out.append(text.substr(run_start, pos - run_start));
    if (pos == text.size()) break;

    const unsigned char b = byte_at(text, pos);
    if (b >= 0x80) {
      const std::size_t length = utf8_sequence_length(text, pos);
      if (length == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
        ++pos;
        continue;
      }
      // U+FFFE and U+FFFF are noncharacters that XML 1.0 does not allow.
      const bool forbidden = length == 3 && b == 0xEF && byte_at(text, pos + 1) == 0xBF &&
                             byte_at(text, pos + 2) >= 0xBE;
      // U+FFFE and U+FFFF are dropped outright rather than replaced with U+FFFD.
      if (!forbidden) out.append(text.substr(pos, length));
      pos += length;
      continue;
    }
    switch (b) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out += static_cast<char>(b);
        break;
      default:
        break;  // the other controls are not XML characters
    }
    ++pos;
  }
}

}  // namespace tallyvale
