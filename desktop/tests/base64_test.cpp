// Strict base64: only what a canonical encoder writes is accepted.
#include <gtest/gtest.h>

#include "base64.h"

namespace tallyvale::desktop {
namespace {

// Each case pairs canonical text with the exact bytes it stands for. The cases cover empty input,
// one and two padding characters, no padding, and the '+' and '/' characters. Bytes that include
// 0x00 are built with an explicit length, so the NUL is not taken as the end of the string.
TEST(Base64, DecodesCanonicalText) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"JVBERi0xLjQK", "%PDF-1.4\n"},
      {"+/8=", std::string("\xfb\xff", 2)},
      {"AAE=", std::string("\x00\x01", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<std::string> decoded = decode_base64_strict(c.text);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value(), c.bytes);
  }
}

// The messages are compared word for word. The order of the checks shows in the first case:
// "Zm9v\n" has length 5, which is not a multiple of 4, yet the newline at offset 4 is what is
// reported. Bytes are therefore checked before the length.
TEST(Base64, RefusesAnythingElse) {
  struct Case {
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"Zm9v\n", "invalid byte 0x0A at offset 4"},
      {"Zm9v\r\n", "invalid byte 0x0D at offset 4"},
      {" Zm9v", "invalid byte 0x20 at offset 0"},
      {"Zm 9v", "invalid byte 0x20 at offset 2"},
      {"Zm9-", "invalid character '-' at offset 3"},  // the URL-safe alphabet is not taken
      {"Zm9_", "invalid character '_' at offset 3"},
      {"Zg", "length 2 is not a multiple of 4"},  // padding is required
      {"Zm9", "length 3 is not a multiple of 4"},
      {"Z===", "padding '=' before the end at offset 1"},
      {"Zg==Zm9v", "padding '=' before the end at offset 2"},
      {"Zm=v", "padding '=' before the end at offset 0"},
      {"Zh==", "non-zero bits after the last byte"},
      {"Zm9=", "non-zero bits after the last byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<std::string> decoded = decode_base64_strict(c.text);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), c.reason);
  }
}

}  // namespace
}  // namespace tallyvale::desktop
