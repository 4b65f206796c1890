/*
 * Turns a SpanExtraction into JSON text and rounds span positions to hundredths. to_json builds
 * the document with the JSON library. SpanJsonWriter writes the same fields in the same order,
 * number form and escaping straight into a string, so both ways give the same text for valid
 * input. The stream overload of write_json hands the text to the stream in pieces of about
 * kFlushBytes instead of holding it all. rounded_span is what the readers use to build each span,
 * so positions reach the writers already rounded.
 */
#include "tallyvale/span_extraction.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace tallyvale {

namespace {

// Valid UTF-8 is copied as it is; anything else is left to the JSON library's replacement.
bool is_valid_utf8(std::string_view s) {
  // ASCII bytes advance by one. A lead byte fixes the sequence length, and 0x80–0xC1 and 0xF5–0xFF
  // are rejected outright.
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
    } else {
      return false;
    }
    // A sequence cut off by the end of the string fails here, before s[i + 1] is read, so the
    // index stays in range.
    if (i + length > s.size()) return false;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    // These second-byte limits reject overlong three- and four-byte forms, UTF-16 surrogates
    // (after 0xED) and code points above U+10FFFF (after 0xF4). For example, E0 80 80 fails
    // because 0x80 < 0xA0.
    if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) ||
        (b == 0xF0 && second < 0x90) || (b == 0xF4 && second > 0x8F)) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// 64 KiB: the buffered text is handed to the sink once it reaches this size.
constexpr std::size_t kFlushBytes = std::size_t{1} << 16;

// Writes JSON text exactly as the JSON library's dump does for these records, into `out`, and
// hands full pieces on to `sink` when there is one.
class SpanJsonWriter {
 public:
  SpanJsonWriter(std::string& out, JsonStyle style, std::ostream* sink)
      : out_(out), pretty_(style == JsonStyle::kPretty), sink_(sink) {}

  // Keys come in the same order as in to_json, and hiddenSpanCount appears only when it is
  // nonzero, as there, so both outputs agree.
  void write(const SpanExtraction& extraction) {
    out_ += '{';
    ++depth_;
    key("spans", true);
    if (extraction.spans.empty()) {
      out_ += "[]";
    } else {
      out_ += '[';
      ++depth_;
      for (std::size_t i = 0; i < extraction.spans.size(); ++i) {
        if (i > 0) out_ += ',';
        newline();
        write(extraction.spans[i]);
        // Flushing only between spans means the sink never receives half a record. Without a sink
        // everything stays in out_.
        if (sink_ != nullptr && out_.size() >= kFlushBytes) flush();
      }
      --depth_;
      newline();
      out_ += ']';
    }
    key("pageCount", false);
    integer(extraction.page_count);
    key("engine", false);
    string(extraction.engine);
    key("usedOcr", false);
    out_ += extraction.used_ocr ? "true" : "false";
    key("vectorSpanCount", false);
    integer(extraction.vector_span_count);
    if (extraction.hidden_span_count != 0) {
      key("hiddenSpanCount", false);
      integer(extraction.hidden_span_count);
    }
    --depth_;
    newline();
    out_ += '}';
    // The last flush leaves out_ empty, so the caller's buffer holds nothing afterwards.
    if (sink_ != nullptr) flush();
  }

 private:
  void flush() {
    sink_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
    out_.clear();
  }

  void write(const PageSpan& span) {
    out_ += '{';
    ++depth_;
    key("page", true);
    integer(span.page);
    key("x", false);
    number(span.x);
    key("y", false);
    number(span.y);
    key("width", false);
    number(span.width);
    key("height", false);
    number(span.height);
    key("text", false);
    string(span.text);
    --depth_;
    newline();
    out_ += '}';
  }

  void newline() {
    if (!pretty_) return;
    out_ += '\n';
    // Pretty output indents two spaces per level of nesting. Compact output has no newlines at
    // all.
    out_.append(2 * depth_, ' ');
  }

  void key(std::string_view name, bool first) {
    if (!first) out_ += ',';
    newline();
    out_ += '"';
    out_ += name;
    out_ += pretty_ ? "\": " : "\":";
  }

  template <class T>
  void integer(T value) {
    // 24 characters hold any 64-bit integer: 20 digits plus a sign.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
  }

  // Positions are rounded to hundredths; their shortest form is the two-decimal one without
  // trailing zeros, which is quicker to write directly than through the general algorithm.
  bool hundredths(double value) {
    // Zero, non-finite values and magnitudes of 1e9 or more go to the general path. Any value that
    // is not exactly some hundredth also fails the round trip below and goes there.
    if (!(std::fabs(value) < 1e9) || value == 0) return false;
    const double scaled = std::round(value * 100);
    if (scaled / 100 != value) return false;
    const auto cents = static_cast<int64_t>(std::fabs(scaled));
    if (value < 0) out_ += '-';
    // Example: 12.5 gives cents 1250, written as "12.5". 3.07 gives "3.07". 4 gives "4.0", because
    // the first decimal is always written.
    integer(cents / 100);
    const auto fraction = static_cast<int>(cents % 100);
    out_ += '.';
    out_ += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) out_ += static_cast<char>('0' + fraction % 10);
    return true;
  }

  void number(double value) {
    if (hundredths(value)) return;
    // Infinities and NaN are written as null, as the library does.
    if (!std::isfinite(value)) {
      out_ += "null";
      return;
    }
    std::array<char, 64> buffer{};
    const char* end =
        nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out_.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  }

  void string(std::string_view text) {
    if (!is_valid_utf8(text)) {
      // Invalid UTF-8 goes through the library with the replace handler, so bad bytes come out as
      // U+FFFD.
      out_ += OrderedJson(std::string(text))
                  .dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
      return;
    }
    out_ += '"';
    for (char c : text) {
      switch (c) {
        case '"':
          out_ += "\\\"";
          break;
        case '\\':
          out_ += "\\\\";
          break;
        case '\b':
          out_ += "\\b";
          break;
        case '\f':
          out_ += "\\f";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        case '\t':
          out_ += "\\t";
          break;
        default:
          if (static_cast<unsigned char>(c) < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            out_ += "\\u00";
            out_ += kHex[(c >> 4) & 0xF];
            out_ += kHex[c & 0xF];
          } else {
            out_ += c;
          }
      }
    }
    out_ += '"';
  }

  std::string& out_;
  const bool pretty_;
  std::ostream* const sink_;
  std::size_t depth_ = 0;
};

}  // namespace

OrderedJson to_json(const SpanExtraction& extraction) {
  // Assigned one by one: an initializer list would copy the span array.
  OrderedJson out = OrderedJson::object();
  out["spans"] = array_of(extraction.spans);
  out["pageCount"] = extraction.page_count;
  out["engine"] = extraction.engine;
  out["usedOcr"] = extraction.used_ocr;
  out["vectorSpanCount"] = extraction.vector_span_count;
  if (extraction.hidden_span_count != 0) out["hiddenSpanCount"] = extraction.hidden_span_count;
  return out;
}

std::string write_json(const SpanExtraction& extraction, JsonStyle style) {
  std::string out;
  // A rough per-span size, so most documents fill the string without reallocating.
  out.reserve(64 + extraction.spans.size() * (style == JsonStyle::kPretty ? 160 : 96));
  SpanJsonWriter(out, style, nullptr).write(extraction);
  return out;
}

void write_json(const SpanExtraction& extraction, JsonStyle style, std::ostream& out) {
  std::string buffer;
  // The spare room beyond kFlushBytes holds the span that crosses the threshold before the flush.
  buffer.reserve(kFlushBytes + 4096);
  SpanJsonWriter(buffer, style, &out).write(extraction);
}

// Example: 12.345 becomes round(1234.5) / 100 = 12.35, and -0.004 rounds to -0.0, which is
// returned as 0.0.
double round_hundredths(double value) {
  const double rounded = std::round(value * 100) / 100;
  return rounded == 0 ? 0.0 : rounded;  // no "-0.0" in the output
}

std::optional<PageSpan> rounded_span(uint32_t page, double x, double y, double width, double height,
                                     std::string_view text) {
  PageSpan span{.page = page,
                .x = round_hundredths(x),
                .y = round_hundredths(y),
                .width = round_hundredths(width),
                .height = round_hundredths(height),
                .text = {}};
  // A huge coordinate times 100 can overflow to infinity, and such a span is refused. The text is
  // copied only after the check passes.
  if (!std::isfinite(span.x) || !std::isfinite(span.y) || !std::isfinite(span.width) ||
      !std::isfinite(span.height)) {
    return std::nullopt;
  }
  span.text = std::string(text);
  return span;
}

}  // namespace tallyvale
