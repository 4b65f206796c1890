/*
 * Tests JsonWriter, which appends JSON to a caller-owned string through a sequence of calls: begin
 * and end of containers, keys, then scalars. Most cases compare it with write_json, the library's
 * own rendering of the same OrderedJson value, in both compact and pretty style. write_tree turns
 * a tree into that call sequence, and written gathers the result. Cases cover string escaping,
 * every single byte, malformed UTF-8, nesting, integer extremes and the exact pretty-print layout.
 */
#include "tallyvale/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tallyvale {
namespace {

// Writes a JSON tree through JsonWriter, so that every value can be compared with the JSON
// library's own text of it.
void write_tree(JsonWriter& out, const OrderedJson& value) {
  // Object members are replayed in the order items() yields them, key first, so the output can
  // match write_json's member order.
  if (value.is_object()) {
    out.begin_object();
    for (const auto& item : value.items()) {
      out.key(item.key());
      write_tree(out, item.value());
    }
    out.end_object();
  } else if (value.is_array()) {
    out.begin_array();
    for (const OrderedJson& element : value)
      write_tree(out, element);
    out.end_array();
  } else if (value.is_string()) {
    out.string(value.get_ref<const std::string&>());
  } else if (value.is_number_unsigned()) {
    out.integer(value.get<uint64_t>());
  } else if (value.is_number_integer()) {
    out.integer(value.get<int64_t>());
  } else if (value.is_boolean()) {
    out.boolean(value.get<bool>());
  } else {
    out.null();
  }
}

// Each call writes into a fresh string, so the compact and pretty results never mix.
std::string written(const OrderedJson& value, JsonStyle style) {
  std::string text;
  JsonWriter out(text, style);
  write_tree(out, value);
  return text;
}

TEST(JsonWriter, WritesEscapesAsTheJsonLibraryDoes) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82\""},
      {"caf\xe9", "\"caf\xef\xbf\xbd\""},
      {"", R"("")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::string text;
    JsonWriter out(text, JsonStyle::kCompact);
    out.string(c.text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(JsonWriter, WritesEveryByteAndSequenceAsTheJsonLibraryDoes) {
  OrderedJson strings = OrderedJson::array();
  // Each byte is tested both alone and between "a" and a valid two-byte sequence, so the test also
  // shows whether a bad byte damages the text next to it.
  for (int b = 0; b < 256; ++b) {
    strings.push_back(std::string(1, static_cast<char>(b)));
    strings.push_back("a" + std::string(1, static_cast<char>(b)) + "\xc3\xa9z");
  }
  // Well-formed at the edges of each length, then overlong, surrogate, truncated and stray.
  for (const char* sequence :
       {"\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xed\x9f\xbf", "\xef\xbf\xbf", "\xf0\x90\x80\x80",
        "\xf4\x8f\xbf\xbf", "\xc0\xaf", "\xc1\xbf", "\xe0\x9f\xbf", "\xed\xa0\x80",
        "\xf0\x8f\xbf\xbf", "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\xe2\x82", "\xf0\x9f\x99",
        "\x80", "\xbf\xbf", "ok\xe2\x82\"\xe2\x82\xac\xff\n"}) {
    strings.push_back(sequence);
    strings.push_back(std::string("x") + sequence + "y");
  }
  // The whole array is compared at once in both styles, so any single byte that differs fails the
  // test.
  for (const JsonStyle style : {JsonStyle::kCompact, JsonStyle::kPretty})
    EXPECT_EQ(written(strings, style), write_json(strings, style));
}

TEST(JsonWriter, WritesStructureAndNumbersAsTheJsonLibraryDoes) {
  // Top-level scalars, the int64 and uint64 extremes, and deeply nested empty containers all
  // exercise the comma and indentation logic.
  const OrderedJson values[] = {
      OrderedJson::object(),
      OrderedJson::array(),
      OrderedJson(nullptr),
      OrderedJson(true),
      OrderedJson("top"),
      OrderedJson(std::numeric_limits<int64_t>::min()),
      OrderedJson(std::numeric_limits<int64_t>::max()),
      OrderedJson(std::numeric_limits<uint64_t>::max()),
      OrderedJson::parse(R"({"a":{},"b":[],"c":[[],{}],"d":{"e":[1,-2,{"f":null}]},"g":false})"),
      OrderedJson::parse(R"([[[[]]],[{"x":[0]}],-0,"s",null])"),
  };
  for (const OrderedJson& value : values) {
    SCOPED_TRACE(value.dump());
    for (const JsonStyle style : {JsonStyle::kCompact, JsonStyle::kPretty})
      EXPECT_EQ(written(value, style), write_json(value, style));
  }
}

TEST(JsonWriter, IndentsByTwoSpacesWhenPretty) {
  std::string text;
  JsonWriter out(text, JsonStyle::kPretty);
  out.begin_object();
  out.key("rows");
  out.begin_array();
  out.integer(1);
  out.begin_object();
  out.end_object();
  out.end_array();
  out.key("none");
  out.string_or_null(std::nullopt);
  out.key("words");
  out.strings({});
  out.end_object();
  // Pretty output indents two spaces per level and puts ": " after keys. Empty containers stay on
  // one line as {} and [], a null optional writes null, and there is no trailing newline.
  EXPECT_EQ(text, "{\n  \"rows\": [\n    1,\n    {}\n  ],\n  \"none\": null,\n  \"words\": []\n}");
}

}  // namespace
}  // namespace tallyvale
