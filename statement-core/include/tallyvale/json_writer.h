// JSON text written straight into one string, byte for byte as write_json(OrderedJson) writes
// the same values: for long records the JSON tree costs more than the text itself.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/records_json.h"

namespace tallyvale {

// Objects and arrays are opened and closed by the caller; separators, line breaks and
// indentation follow by themselves. Every member is a key() followed by exactly one value.
class JsonWriter {
 public:
  JsonWriter(std::string& out, JsonStyle style) : out_(out), pretty_(style == JsonStyle::kPretty) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  // Keys are the records' own names, plain ASCII, so they are written as they are.
  void key(std::string_view name);

  // Escaped as the JSON library does; invalid UTF-8 is replaced, never fatal.
  void string(std::string_view text);
  void integer(int64_t value);
  void integer(uint64_t value);
  void integer(std::signed_integral auto value) { integer(static_cast<int64_t>(value)); }
  void integer(std::unsigned_integral auto value) { integer(static_cast<uint64_t>(value)); }
  void boolean(bool value);
  // A finite number as the JSON library writes a double ("12.5", "100.0").
  void number(double value);
  void null();

  // An absent value as null.
  void string_or_null(const std::optional<std::string>& text) { text ? string(*text) : null(); }
  void integer_or_null(const std::optional<int64_t>& value) { value ? integer(*value) : null(); }

  void strings(const std::vector<std::string>& texts) {
    begin_array();
    for (const std::string& text : texts)
      string(text);
    end_array();
  }

 private:
  void open(char bracket);
  void close(char bracket);
  void value_starts();
  void separate();
  void newline();

  std::string& out_;
  const bool pretty_;
  std::size_t depth_ = 0;  // open objects and arrays
  bool empty_ = true;      // the innermost of them has nothing in it yet
  bool after_key_ = false;
};

// Records with a write_to(JsonWriter&, const T&) of their own, as one array.
template <class T>
void write_array(JsonWriter& out, const std::vector<T>& items) {
  out.begin_array();
  for (const T& item : items)
    write_to(out, item);
  out.end_array();
}

}  // namespace tallyvale
