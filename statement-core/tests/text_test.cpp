/*
 * Unit tests for the text helpers, each checked against literal inputs. They cover trimming and
 * splitting on Unicode white space, truncation that respects UTF-8, strict digit parsing with
 * overflow limits, and ASCII case-insensitive matching. They also cover lowering of letters, UTF-8
 * validation and lossy decoding. Table-driven tests wrap each case in SCOPED_TRACE, so a failure
 * names the input that caused it.
 */
#include "tallyvale/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tallyvale::text {
namespace {

TEST(Trim, RemovesUnicodeWhiteSpaceOnlyAtTheEnds) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  };
  // Only leading and trailing runs are removed. The inner space of "a b" stays, and a string of
  // nothing but spaces trims to empty.
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\t\r\n a\n", "a"},
      {"\u00a0123.45\u00a0", "123.45"},  // PDF byte A0 decodes to a no-break space
      {"\u2003x\u3000", "x"},
      {"\u202fx\u205f", "x"},
      {"\u00e9t\u00e9", "\u00e9t\u00e9"},  // letters with C3 lead bytes are not space
      {"\u2010x", "\u2010x"},              // U+2010 hyphen shares E2 80 with the spaces
      {"", ""},
      {" \u00a0 ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(trim(c.input), c.expected);
  }
}

TEST(SplitWhitespace, DropsEmptyPieces) {
  // The no-break space splits like an ASCII space, and runs of two spaces produce no empty pieces.
  EXPECT_EQ(split_whitespace("  Dec\u00a015,  2026 "),
            (std::vector<std::string_view>{"Dec", "15,", "2026"}));
  EXPECT_TRUE(split_whitespace(" \t ").empty());
}

TEST(Split, KeepsEmptyPieces) {
  // Two adjacent separators give an empty middle piece. A string without the separator comes back
  // as one whole piece.
  EXPECT_EQ(split("12//26", '/'), (std::vector<std::string_view>{"12", "", "26"}));
  EXPECT_EQ(split("abc", '/'), (std::vector<std::string_view>{"abc"}));
}

TEST(FirstChars, NeverCutsInsideAUtf8Sequence) {
  // The count is in characters, not bytes. "café" is four characters but five bytes, so all five
  // bytes are kept. Each euro sign is three bytes, so two characters are six bytes. A count past
  // the end returns the whole input.
  EXPECT_EQ(first_chars("caf\u00e9 bar", 4), "caf\u00e9");
  EXPECT_EQ(first_chars("\u20ac\u20ac\u20ac", 2), "\u20ac\u20ac");
  EXPECT_EQ(first_chars("ab", 10), "ab");
}

TEST(ParseDigits, AcceptsOnlyAWholeRunOfAsciiDigits) {
  EXPECT_EQ(parse_digits<uint32_t>("0042"), 42u);
  EXPECT_EQ(parse_digits<uint32_t>("4294967295"), 4294967295u);
  // Anything but ASCII digits fails, including signs, surrounding spaces and a hex prefix.
  // 4294967296 is one past the uint32_t maximum and fails as overflow, while the leading zeros of
  // "0042" are accepted.
  for (std::string_view bad : {"", "15x", "+1", "-1", " 1", "1 ", "0x1f", "nan", "4294967296"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_digits<uint32_t>(bad));
  }
  EXPECT_EQ(parse_digits<int64_t>("9223372036854775807"), INT64_MAX);
  EXPECT_FALSE(parse_digits<int64_t>("9223372036854775808"));
}

TEST(CaseInsensitive, ComparesAsciiLettersOnly) {
  EXPECT_TRUE(ends_with_ignore_case("100.00 cr", " CR"));
  EXPECT_TRUE(starts_with_ignore_case("usd 5", "USD"));
  // " through " matches at index 6, the space after the six letters of "Period". A needle longer
  // than the text gives npos.
  EXPECT_EQ(find_ignore_case("Period THROUGH end", " through "), 6u);
  EXPECT_EQ(find_ignore_case("ab", "abc"), std::string_view::npos);
}

TEST(ToLowerLetters, LowersLatinAndCyrillicCapitalsInPlace) {
  EXPECT_EQ(text::to_lower_letters("SOLDE CR\xC3\x89"
                                   "DITEUR"),
            "solde cr\xC3\xA9"
            "diteur");
  EXPECT_EQ(text::to_lower_letters("\xD0\x92\xD1\x85\xD0\xBE\xD0\xB4 \xD0\xAF \xD0\x81"),
            "\xD0\xB2\xD1\x85\xD0\xBE\xD0\xB4 \xD1\x8F \xD1\x91");  // "Вход Я Ё"
  // Multibyte non-letters are kept byte for byte, while the ASCII X after them is still lowered.
  // The next case keeps a lone trailing lead byte unchanged.
  EXPECT_EQ(text::to_lower_letters("2 \xC3\x97 3 \xE2\x82\xACX"), "2 \xC3\x97 3 \xE2\x82\xACx");
  EXPECT_EQ(text::to_lower_letters("CUT \xD0"), "cut \xD0");
}

TEST(Utf8, InvalidSequencesBecomeOneReplacementEach) {
  struct Case {
    std::string_view bytes;
    std::string_view decoded;
  };
  // The expected outputs show that each rejected byte of an overlong form or a surrogate gets its
  // own replacement, while a truncated prefix at the end collapses into a single one.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // cut short at the end
      {"\xF0\x9F\x92\xB0", "\xF0\x9F\x92\xB0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.decoded);
    // is_valid_utf8 must be true exactly when lossy decoding leaves the bytes unchanged.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.decoded);
  }
}

TEST(Utf8, SequenceLengthIsZeroForAnythingIllFormed) {
  struct Case {
    std::string_view bytes;
    std::size_t length;
  };
  // The first nine cases are well-formed and give their length of 1 to 4. Every later case gives
  // 0, including a sequence cut short by the end of the input or by an ASCII byte.
  const Case cases[] = {
      {"a", 1},
      {"\x7F", 1},
      {"\xC2\x80", 2},
      {"\xDF\xBF", 2},
      {"\xE0\xA0\x80", 3},
      {"\xED\x9F\xBF", 3},
      {"\xEF\xBF\xBF", 3},
      {"\xF0\x90\x80\x80", 4},
      {"\xF4\x8F\xBF\xBF", 4},
      {"\x80", 0},
      {"\xC1\xBF", 0},
      {"\xE0\x9F\xBF", 0},
      {"\xED\xA0\x80", 0},
      {"\xF0\x8F\xBF\xBF", 0},
      {"\xF4\x90\x80\x80", 0},
      {"\xF5\x80\x80\x80", 0},
      {"\xE2\x82", 0},
      {"\xE2\x82"
       "a",
       0},
      {"\xC3", 0},
      {"\xC3\xC3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(utf8_sequence_length(c.bytes, 0), c.length);
  }
}

}  // namespace
}  // namespace tallyvale::text
