#include "tallyvale/json_writer.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "tallyvale/text.h"

namespace tallyvale {

namespace {

// What a byte of a text needs in JSON: nothing, an escape, or a check of its UTF-8 sequence.
enum ByteKind : uint8_t { kPlain, kEscaped, kSequenceStart };

constexpr std::array<ByteKind, 256> kByteKinds = [] {
  std::array<ByteKind, 256> kinds{};
  for (std::size_t b = 0; b < kinds.size(); ++b) {
    if (b < 0x20 || b == '"' || b == '\\') {
      kinds[b] = kEscaped;
    } else if (b >= 0x80) {
      kinds[b] = kSequenceStart;
    }
  }
  return kinds;
}();

void append_escaped(std::string& out, unsigned char b) {
  switch (b) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default: {
      constexpr char kHex[] = "0123456789abcdef";
      const char escape[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
      out.append(escape, sizeof escape);
    }
  }
}

}  // namespace

void JsonWriter::key(std::string_view name) {
  after_key_ = true;
  if (pretty_) {
    separate();
    out_ += '"';
    out_ += name;
    out_ += "\": ";
    return;
  }
  // The most frequent piece of a compact document, so written in one step.
  const std::size_t at = out_.size();
  const std::size_t comma = empty_ ? 0 : 1;
  empty_ = false;
  out_.resize(at + comma + name.size() + 3);
  char* p = out_.data() + at;
  if (comma != 0) *p++ = ',';
  *p++ = '"';
  p = std::copy(name.begin(), name.end(), p);
  *p++ = '"';
  *p = ':';
}

void JsonWriter::string(std::string_view text) {
  value_starts();
  std::size_t plain = 0;
  while (plain < text.size() && kByteKinds[static_cast<unsigned char>(text[plain])] == kPlain)
    ++plain;
  if (plain == text.size()) {
    // Most texts need no escaping: the quotes and the text in one step.
    const std::size_t at = out_.size();
    out_.resize(at + text.size() + 2);
    char* p = out_.data() + at;
    *p++ = '"';
    p = std::copy(text.begin(), text.end(), p);
    *p = '"';
    return;
  }
  const std::size_t start = out_.size();
  out_ += '"';
  std::size_t copied = 0;  // text[0, copied) is in out_ already
  for (std::size_t i = plain; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    switch (kByteKinds[b]) {
      case kPlain:
        ++i;
        break;
      case kSequenceStart: {
        const std::size_t length = text::utf8_sequence_length(text, i);
        if (length == 0) {
          // Rare enough to leave to the JSON library, whose replacement rules are its own.
          out_.resize(start);
          out_ += OrderedJson(std::string(text))
                      .dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
          return;
        }
        i += length;
        break;
      }
      case kEscaped:
        out_.append(text.data() + copied, i - copied);
        append_escaped(out_, b);
        copied = ++i;
        break;
    }
  }
  out_.append(text.data() + copied, text.size() - copied);
  out_ += '"';
}

void JsonWriter::integer(int64_t value) {
  value_starts();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
}

void JsonWriter::integer(uint64_t value) {
  value_starts();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
}

void JsonWriter::number(double value) {
  value_starts();
  std::array<char, 64> buffer{};
  const char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out_.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

void JsonWriter::boolean(bool value) {
  value_starts();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  value_starts();
  out_ += "null";
}

void JsonWriter::open(char bracket) {
  value_starts();
  out_ += bracket;
  ++depth_;
  empty_ = true;
}

void JsonWriter::close(char bracket) {
  --depth_;
  if (!empty_) newline();
  out_ += bracket;
  empty_ = false;  // the enclosing one holds at least this
}

// A value after a key needs nothing more; an array's element needs its separator and line.
void JsonWriter::value_starts() {
  if (after_key_) {
    after_key_ = false;
  } else if (depth_ > 0) {
    separate();
  }
}

void JsonWriter::separate() {
  if (!empty_) out_ += ',';
  empty_ = false;
  newline();
}

void JsonWriter::newline() {
  if (!pretty_) return;
  out_ += '\n';
  out_.append(2 * depth_, ' ');
}

}  // namespace tallyvale
