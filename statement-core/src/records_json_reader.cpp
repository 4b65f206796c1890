/*
 * Parses statement documents, lists of statements and lists of page spans straight from JSON text
 * into the record types, and returns nothing unless the whole text is valid. JsonCursor walks the
 * text once from front to back. Its first failure moves it to the end and makes every later call
 * return false, so readers can chain calls and check the result only where it matters. Each record
 * kind has a constant table of Field entries that pairs a key with whether it is required and a
 * reader function. read_object matches keys against that table and tracks seen and required keys
 * in 32-bit masks, read_array fills a vector one element at a time, and read_document wraps one
 * top-level reader and requires that only white space follows the value.
 */
#include "tallyvale/records_json_reader.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "tallyvale/records_json.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

// Limits of what is read here rather than left to the strict reader: unknown keys in one record
// (each is compared with the others), the length of a number. Nesting beyond kMaxJsonDepth is
// left to it too, for its message.
constexpr std::size_t kMaxUnknownKeys = 64;
// The fraction buffer in number() holds this many characters plus the terminator, so longer
// non-integral number text is refused; integral numbers never reach that buffer and are bounded by
// 64-bit overflow instead.
constexpr std::size_t kMaxNumberLength = 63;

// Bytes that stand for themselves inside a JSON string: not a quote, a backslash, a control
// character or the start of a multi-byte sequence.
constexpr std::array<bool, 256> kPlainStringBytes = [] {
  // Every byte starts false, so 0x00-0x1F and 0x80-0xFF stay non-plain and stop the fast scans,
  // sending the rest of the string to string_rest for validation or decoding.
  std::array<bool, 256> plain{};
  for (std::size_t b = 0x20; b < 0x80; ++b)
    plain[b] = b != '"' && b != '\\';
  return plain;
}();

// ASCII digits only, independent of the locale, as JSON's grammar has them.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A strict pull reader of JSON text with the JSON library's rules and values. At the first
// thing it does not expect it stops for good: every call after that returns false.
class JsonCursor {
 public:
  // The cursor keeps raw pointers into `text`, and keys it returns may view that text, so the text
  // must outlive the cursor and every key view taken from it.
  explicit JsonCursor(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool ok() const { return ok_; }
  // Moving to the end as well as clearing ok_ makes any scan that does not check ok_ stop at once;
  // returning false lets callers write `return fail();`.
  bool fail() {
    ok_ = false;
    at_ = end_;
    return false;
  }

  // After the document: nothing but white space.
  bool at_end() {
    skip_space();
    return ok_ && at_ == end_;
  }

  // `{`, then next_member() before each member: true with its key, positioned at the value;
  // false after the closing `}`, or on a failure.
  bool begin_object() { return open('{'); }
  // The key view points into the text, or into key_buffer_ when the key had escapes or non-ASCII
  // bytes, so it is valid only until the next key is read; callers that keep keys copy them.
  bool next_member(std::string_view& key) {
    if (!next('}')) return false;
    if (!key_text(key)) return false;
    skip_space();
    // White space may sit between the key and the colon; anything else there fails the cursor.
    if (at_ == end_ || *at_ != ':') return fail();
    ++at_;
    return true;
  }

  // `[`, then next_element() before each element, as for objects.
  bool begin_array() { return open('['); }
  bool next_element() { return next(']'); }

  bool string(std::string& out);
  bool string_or_null(std::optional<std::string>& out);
  bool boolean(bool& out);
  bool number(double& out);
  template <class Int>
  bool integer(Int& out);
  template <class Int>
  bool integer_or_null(std::optional<Int>& out);

  // Checks a value of no interest as thoroughly as the others, duplicated keys included.
  bool skip_value();

  // True, past it, when the next value is null.
  bool take_null() {
    // A value that does not start with `n` returns false without failing and leaves the position
    // where it was, apart from skipped space, so `take_null() || read...` falls through to the
    // real reader; `nul` or `nope` fails the cursor.
    skip_space();
    return at_null() && literal("null");
  }

 private:
  // A number's text as JSON writes it: sign, digits, fraction, exponent.
  struct NumberText {
    // Both pointers bound the number's text in the document, minus sign included, so magnitude()
    // and number() reread it from there.
    const char* begin = nullptr;
    const char* end = nullptr;
    bool negative = false;
    // Cleared by a fraction or an exponent, so `1e2` and `1.0` are not integers even though their
    // values are whole.
    bool integral = true;
  };

  void skip_space() {
    // Only JSON's four white-space bytes are skipped; a form feed or vertical tab is left in place
    // and fails wherever a token is expected.
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
      ++at_;
  }

  bool open(char bracket) {
    skip_space();
    // Refusing to open past kMaxJsonDepth bounds the recursion of skip_value and of the nested
    // record readers.
    if (at_ == end_ || *at_ != bracket || depth_ == kMaxJsonDepth) return fail();
    ++at_;
    ++depth_;
    // Lets the first next() accept a value without a comma; one flag is enough because next()
    // clears it before any nested value can open its own bracket.
    first_ = true;
    return true;
  }

  // Traced on `[1,2]`: the first call sees `1` with first_ set and returns true; the second needs
  // the comma, steps past it and returns true; the third meets `]`, steps past it, closes one
  // level and returns false. `[1 2]` fails here; `[,1]` and `[1,]` fail once the element reader
  // meets the comma or the bracket.
  bool next(char close) {
    // Once the cursor has failed, this also ends any loop over members or elements.
    if (!ok_) return false;
    skip_space();
    const bool first = first_;
    first_ = false;
    if (at_ == end_) return fail();
    if (*at_ == close) {
      ++at_;
      --depth_;
      // False here is the normal end; callers tell it apart from a failure by asking ok().
      return false;
    }
    if (first) return true;
    if (*at_ != ',') return fail();
    ++at_;
    return true;
  }

  // Only the word's bytes are compared, so `truex` passes here, and the following next() or
  // at_end() then fails on the `x`.
  bool literal(std::string_view word) {
    skip_space();
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::memcmp(at_, word.data(), word.size()) != 0) {
      return fail();
    }
    at_ += word.size();
    return true;
  }

  bool at_null() {
    skip_space();
    // Peeks at one byte only; literal() checks the whole word.
    return at_ != end_ && *at_ == 'n';
  }

  bool key_text(std::string_view& key);
  bool string_rest(std::string& out);
  bool escape(std::string& out);
  bool hex4(uint32_t& value);
  bool number_text(NumberText& number);
  bool magnitude(const NumberText& number, uint64_t& out);
  template <class Int>
  bool integral_value(const NumberText& number, Int& out);

  const char* at_;
  const char* const end_;
  bool ok_ = true;
  bool first_ = false;      // just after an opening bracket
  std::size_t depth_ = 0;   // arrays and objects open around the position
  char decimal_point_ = 0;  // the locale's, looked up at the first fraction
  // Holds the decoded text of the last key that had escapes or non-ASCII bytes; the next such key
  // overwrites it.
  std::string key_buffer_;
};

bool JsonCursor::key_text(std::string_view& key) {
  skip_space();
  if (at_ == end_ || *at_ != '"') return fail();
  const char* start = ++at_;
  // A key made only of plain bytes and closed by a quote is returned as a view into the text, with
  // no copy.
  while (at_ != end_ && kPlainStringBytes[static_cast<unsigned char>(*at_)])
    ++at_;
  if (at_ != end_ && *at_ == '"') {
    key = std::string_view(start, static_cast<std::size_t>(at_ - start));
    ++at_;
    return true;
  }
  // Otherwise the plain prefix is copied and string_rest decodes the remainder, appending to it.
  key_buffer_.assign(start, at_);
  if (!string_rest(key_buffer_)) return false;
  key = key_buffer_;
  return true;
}

bool JsonCursor::string(std::string& out) {
  skip_space();
  if (at_ == end_ || *at_ != '"') return fail();
  const char* start = ++at_;
  while (at_ != end_ && kPlainStringBytes[static_cast<unsigned char>(*at_)])
    ++at_;
  // The plain prefix replaces whatever out held, and string_rest appends the remainder when a
  // non-plain byte stops the scan.
  out.assign(start, at_);
  if (at_ != end_ && *at_ == '"') {
    ++at_;
    return true;
  }
  return string_rest(out);
}

// The rest of a string after its first byte that is not plain ASCII.
bool JsonCursor::string_rest(std::string& out) {
  const char* run = at_;  // [run, at_) is valid and not yet in out
  // Plain bytes and valid UTF-8 sequences are kept in the pending run rather than appended one by
  // one; only an escape or the closing quote flushes the run into out.
  while (at_ != end_) {
    const auto b = static_cast<unsigned char>(*at_);
    if (kPlainStringBytes[b]) {
      ++at_;
    } else if (b >= 0x80) {
      const std::size_t length = text::utf8_sequence_length(
          std::string_view(at_, static_cast<std::size_t>(end_ - at_)), 0);
      // A zero length from text::utf8_sequence_length is taken as an invalid or cut-off sequence
      // and fails the cursor.
      if (length == 0) return fail();
      at_ += length;
    } else {
      out.append(run, at_);
      if (b == '"') {
        ++at_;
        return true;
      }
      if (b != '\\' || !escape(out)) return fail();  // control characters must be escaped
      run = at_;
    }
  }
  // Running out of text before the closing quote is a failure.
  return fail();
}

bool JsonCursor::escape(std::string& out) {
  // at_ is on the backslash; escape() returns false without failing the cursor, and string_rest
  // fails it.
  if (end_ - at_ < 2) return false;
  const char kind = at_[1];
  at_ += 2;
  // Single-letter escapes append one byte; an unknown letter such as `\x` is refused.
  switch (kind) {
    case '"':
    case '\\':
    case '/':
      out += kind;
      return true;
    case 'b':
      out += '\b';
      return true;
    case 'f':
      out += '\f';
      return true;
    case 'n':
      out += '\n';
      return true;
    case 'r':
      out += '\r';
      return true;
    case 't':
      out += '\t';
      return true;
    case 'u':
      break;
    default:
      return false;
  }
  uint32_t code = 0;
  if (!hex4(code)) return false;
  if (code >= 0xDC00 && code <= 0xDFFF) return false;  // a low surrogate without its high one
  if (code >= 0xD800 && code <= 0xDBFF) {
    uint32_t low = 0;
    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
    at_ += 2;
    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  // Writes the code point as UTF-8 in one to four bytes: 0xE9 becomes C3 A9, and 0x1F600 becomes
  // F0 9F 98 80.
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return true;
}

bool JsonCursor::hex4(uint32_t& value) {
  // at_ advances with each digit read, the bad one included, which does not matter because the
  // caller then fails the cursor.
  if (end_ - at_ < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = *at_++;
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    value = value * 16 + digit;
  }
  return true;
}

bool JsonCursor::string_or_null(std::optional<std::string>& out) {
  // A value starting with `n` must be exactly null; anything else is read as a string, so a number
  // or boolean here fails.
  if (at_null()) {
    out.reset();
    return literal("null");
  }
  // emplace() gives an empty string, which string() then assigns.
  return string(out.emplace());
}

bool JsonCursor::boolean(bool& out) {
  skip_space();
  // Any first byte other than `t` selects `false`, so null or a number here fails in literal().
  out = at_ != end_ && *at_ == 't';
  return literal(out ? "true" : "false");
}

bool JsonCursor::number_text(NumberText& number) {
  skip_space();
  // p scans ahead while at_ stays put; at_ moves to p only after the whole number has matched.
  const char* p = at_;
  number.begin = p;
  number.negative = p != end_ && *p == '-';
  if (number.negative) ++p;
  // A leading plus sign or a bare fraction such as `.5` is refused here.
  if (p == end_ || !is_digit(*p)) return fail();
  // A leading zero stands alone: in `012` the number ends after `0`, and the following `1` fails
  // in next() or at_end().
  if (*p++ != '0') {
    while (p != end_ && is_digit(*p))
      ++p;
  }
  number.integral = true;
  if (p != end_ && *p == '.') {
    number.integral = false;
    // Fraction and exponent each need at least one digit, so `1.` and `1e` fail.
    if (++p == end_ || !is_digit(*p)) return fail();
    while (p != end_ && is_digit(*p))
      ++p;
  }
  if (p != end_ && (*p == 'e' || *p == 'E')) {
    number.integral = false;
    if (++p != end_ && (*p == '+' || *p == '-')) ++p;
    if (p == end_ || !is_digit(*p)) return fail();
    while (p != end_ && is_digit(*p))
      ++p;
  }
  number.end = p;
  at_ = p;
  return true;
}

// The digits of an integral number; beyond 64 bits the JSON library reads a floating-point
// number instead, which is left to it.
bool JsonCursor::magnitude(const NumberText& number, uint64_t& out) {
  // The overflow test runs before multiplying: 18446744073709551615 still fits, while ...616 fails
  // because the last step's limit (max - 6) / 10 = 1844674407370955160 is below the running value
  // 1844674407370955161.
  out = 0;
  for (const char* p = number.begin + (number.negative ? 1 : 0); p != number.end; ++p) {
    const auto digit = static_cast<uint64_t>(*p - '0');
    if (out > (std::numeric_limits<uint64_t>::max() - digit) / 10) return fail();
    out = out * 10 + digit;
  }
  return true;
}

// The library keeps a number without a minus sign as unsigned and one with it as signed
// (so "-0" is a signed zero), and checks the range of each for the record's type.
template <class Int>
bool JsonCursor::integral_value(const NumberText& number, Int& out) {
  // Negative numbers go through int64_t, so their magnitude may be at most 2^63; exactly 2^63 maps
  // straight to the int64_t minimum because negating it as int64_t would overflow.
  uint64_t digits = 0;
  if (!magnitude(number, digits)) return false;
  if (!number.negative) {
    // For an int32_t target 2147483647 passes and 2147483648 fails.
    if (digits > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return fail();
    out = static_cast<Int>(digits);
    return true;
  }
  constexpr uint64_t kMostNegative = uint64_t{1} << 63;
  if (digits > kMostNegative) return fail();
  const int64_t value =
      digits == kMostNegative ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(digits);
  // An unsigned target accepts only negative zero: `-0` gives 0 and fits, `-1` fails.
  const bool fits = std::numeric_limits<Int>::is_signed
                        ? value >= static_cast<int64_t>(std::numeric_limits<Int>::min())
                        : value >= 0;
  if (!fits) return fail();
  out = static_cast<Int>(value);
  return true;
}

template <class Int>
bool JsonCursor::integer(Int& out) {
  NumberText number;
  if (!number_text(number)) return false;
  // A non-integral number such as `3.0` is read in full and then refused, failing the cursor.
  return (number.integral && integral_value(number, out)) || fail();
}

template <class Int>
bool JsonCursor::integer_or_null(std::optional<Int>& out) {
  // null clears the optional; otherwise the optional is emplaced and filled by integer().
  if (at_null()) {
    out.reset();
    return literal("null");
  }
  return integer(out.emplace());
}

// Integers as the library's integer values converted; fractions and exponents through
// strtod with the locale's decimal point, as the library reads them, which refuses a number
// beyond the range of double.
bool JsonCursor::number(double& out) {
  NumberText number;
  if (!number_text(number)) return false;
  // Negative integers go through int64_t and the others through uint64_t, so integers outside
  // [-2^63, 2^64 - 1] fail instead of becoming doubles; above 2^53 the conversion can lose
  // precision.
  if (number.integral && number.negative) {
    int64_t value = 0;
    if (!integral_value(number, value)) return fail();
    out = static_cast<double>(value);
    return true;
  }
  if (number.integral) {
    uint64_t value = 0;
    if (!integral_value(number, value)) return fail();
    out = static_cast<double>(value);
    return true;
  }
  // The text is copied into a zero-terminated buffer because strtod needs a terminator and the
  // document text is not terminated after the number.
  char buffer[kMaxNumberLength + 1];
  const auto length = static_cast<std::size_t>(number.end - number.begin);
  if (length > kMaxNumberLength) return fail();
  std::memcpy(buffer, number.begin, length);
  buffer[length] = '\0';
  // The decimal point is looked up once per cursor, at its first fraction, so a locale change
  // later in the same read is not seen.
  if (decimal_point_ == '\0') {
    const std::lconv* locale = std::localeconv();
    decimal_point_ = locale->decimal_point == nullptr ? '.' : *locale->decimal_point;
  }
  // strtod follows the locale's decimal point, so under a locale that uses a comma `1.5` is
  // rewritten as `1,5` before parsing.
  if (decimal_point_ != '.') std::replace(buffer, buffer + length, '.', decimal_point_);
  char* parsed_end = nullptr;
  out = std::strtod(buffer, &parsed_end);
  // strtod must consume the whole copy, and an overflow to infinity such as `1e999` is refused; a
  // result that underflows is still finite and is kept.
  return (parsed_end == buffer + length && std::isfinite(out)) || fail();
}

bool JsonCursor::skip_value() {
  skip_space();
  if (at_ == end_) return fail();
  // The first byte picks the kind of value; anything else falls to number(), which fails unless it
  // begins a valid number.
  switch (*at_) {
    case '"': {
      std::string ignored;
      return string(ignored);
    }
    case '{': {
      // Opening can fail here only at the depth limit; then next_member returns false and ok_
      // reports the failure.
      begin_object();
      // Keys are copied because the key view may point into key_buffer_, which the next key
      // overwrites; sorting the copies exposes duplicates, so `{"a":1,"a":2}` fails.
      std::vector<std::string> keys;
      std::string_view key;
      while (next_member(key)) {
        keys.emplace_back(key);
        if (!skip_value()) return false;
      }
      std::sort(keys.begin(), keys.end());
      if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return fail();
      // ok_ tells the closing brace apart from a failure, since both end the loop.
      return ok_;
    }
    case '[':
      begin_array();
      while (next_element()) {
        if (!skip_value()) return false;
      }
      return ok_;
    case 't':
      return literal("true");
    case 'f':
      return literal("false");
    case 'n':
      return literal("null");
    default: {
      double ignored = 0;
      return number(ignored);
    }
  }
}

// One key of a record: its name, whether the record must have it, and how its value is read.
template <class Record>
struct Field {
  std::string_view key;
  // Each required field contributes its bit to read_object's required mask.
  bool required;
  // A captureless lambda converts to this pointer, which lets the tables below be constexpr
  // arrays.
  bool (*read)(JsonCursor& in, Record& record);
};

// Which field `key` names, or `count` for none; documents written by the engine have the keys in
// the fields' order, so the field after the previous one is tried first.
template <class Record>
std::size_t find_field(const Field<Record>* fields, std::size_t count, std::string_view key,
                       std::size_t expected) {
  // With keys in table order each lookup succeeds here with one comparison; keys out of order fall
  // back to the linear scan.
  if (expected < count && fields[expected].key == key) return expected;
  for (std::size_t i = 0; i < count; ++i)
    if (fields[i].key == key) return i;
  return count;
}

// One record's object: every required key, none twice, unknown keys checked and skipped.
template <class Record, std::size_t N>
bool read_object(JsonCursor& in, Record& record, const Field<Record> (&fields)[N]) {
  // seen and required hold one bit per table index, so a table can have at most 32 fields.
  static_assert(N <= 32, "one bit a field");
  if (!in.begin_object()) return false;
  uint32_t seen = 0;
  uint32_t required = 0;
  for (std::size_t i = 0; i < N; ++i)
    if (fields[i].required) required |= uint32_t{1} << i;
  std::size_t expected = 0;
  std::vector<std::string> unknown_keys;  // rarely any
  std::string_view key;
  while (in.next_member(key)) {
    const std::size_t field = find_field(fields, N, key, expected);
    if (field == N) {
      // Unknown keys are compared linearly, so at most kMaxUnknownKeys distinct ones are allowed;
      // a repeated unknown key fails just as a repeated known key does.
      if (unknown_keys.size() == kMaxUnknownKeys ||
          std::find(unknown_keys.begin(), unknown_keys.end(), key) != unknown_keys.end()) {
        return in.fail();
      }
      // Copied because key may not outlive the next member.
      unknown_keys.emplace_back(key);
      if (!in.skip_value()) return false;
      continue;
    }
    const uint32_t bit = uint32_t{1} << field;
    // Calling in.fail() here matters: readers such as read_direction return false for an unknown
    // id without failing the cursor, and this makes that failure stick.
    if ((seen & bit) != 0 || !fields[field].read(in, record)) return in.fail();
    seen |= bit;
    // The next key is expected to be the field after this one.
    expected = field + 1;
  }
  // A missing required key returns false with the cursor still ok; the enclosing reader then fails
  // it, or read_document drops the value. Absent optional keys leave the record's fields as they
  // were.
  return in.ok() && (seen & required) == required;
}

// Elements are appended to whatever items already holds, each default-constructed by emplace_back
// before its reader fills it; a reader's false fails the cursor, and the whole read then fails.
template <class T, class ReadOne>
bool read_array(JsonCursor& in, std::vector<T>& items, ReadOne read_one) {
  if (!in.begin_array()) return false;
  while (in.next_element()) {
    if (!read_one(in, items.emplace_back())) return in.fail();
  }
  return in.ok();
}

// An id that direction_from_id does not know returns false without failing the cursor; read_object
// fails it. The other id readers below follow the same pattern.
bool read_direction(JsonCursor& in, Direction& out) {
  std::string id;
  if (!in.string(id)) return false;
  const std::optional<Direction> direction = direction_from_id(id);
  if (!direction) return false;
  out = *direction;
  return true;
}

bool read_bank_profile(JsonCursor& in, BankProfile& out) {
  std::string id;
  if (!in.string(id)) return false;
  const std::optional<BankProfile> profile = profile_from_id(id);
  if (!profile) return false;
  out = *profile;
  return true;
}

// Absent or null is a bank statement, as the strict reader has it.
bool read_statement_type(JsonCursor& in, StatementType& out) {
  // A null value sets kBankAccount explicitly; any string must be a known statement type id.
  std::optional<std::string> id;
  if (!in.string_or_null(id)) return false;
  if (!id) {
    out = StatementType::kBankAccount;
    return true;
  }
  const std::optional<StatementType> type = statement_type_from_id(*id);
  if (!type) return false;
  out = *type;
  return true;
}

// All six keys are required; page goes through integer(), so a fractional page number fails.
constexpr Field<PageSpan> kPageSpanFields[] = {
    {"page", true, [](JsonCursor& in, PageSpan& s) { return in.integer(s.page); }},
    {"x", true, [](JsonCursor& in, PageSpan& s) { return in.number(s.x); }},
    {"y", true, [](JsonCursor& in, PageSpan& s) { return in.number(s.y); }},
    {"width", true, [](JsonCursor& in, PageSpan& s) { return in.number(s.width); }},
    {"height", true, [](JsonCursor& in, PageSpan& s) { return in.number(s.height); }},
    {"text", true, [](JsonCursor& in, PageSpan& s) { return in.string(s.text); }},
};

bool read_box(JsonCursor& in, SourceBox& box) {
  if (!in.begin_array()) return false;
  // Exactly four numbers in the order x0, y0, x1, y1, each passed through box_edge before it is
  // stored; `[1,2,3]` ends with count 3 and fails, and a fifth element fails before it is read, so
  // edges is never indexed past its end.
  double* const edges[] = {&box.x0, &box.y0, &box.x1, &box.y1};
  std::size_t count = 0;
  while (in.next_element()) {
    if (count == 4 || !in.number(*edges[count])) return in.fail();
    *edges[count] = box_edge(*edges[count]);
    ++count;
  }
  return in.ok() && count == 4;
}

constexpr Field<PrintedSource> kPrintedSourceFields[] = {
    {"page", true, [](JsonCursor& in, PrintedSource& s) { return in.integer(s.page); }},
    {"line", true, [](JsonCursor& in, PrintedSource& s) { return read_box(in, s.line); }},
    {"amount", true, [](JsonCursor& in, PrintedSource& s) { return read_box(in, s.amount); }},
};

bool read_printed_source(JsonCursor& in, PrintedSource& source) {
  return read_object(in, source, kPrintedSourceFields);
}

// A balance's source as written: printed (page, line, amount) or derived (derived, from).
struct BalanceSourceFields {
  PrintedSource printed;
  uint32_t printed_fields = 0;  // one bit for each of page, line and amount
  // Null and absent both leave this empty, which selects the printed form.
  std::optional<std::string> derived;
  std::vector<PrintedSource> from;
  std::optional<std::string> file;
};

constexpr Field<BalanceSourceFields> kBalanceSourceFields[] = {
    {"page", false,
     [](JsonCursor& in, BalanceSourceFields& s) {
       // Each printed key sets its bit before reading; read_balance_source later requires all
       // three bits, 7, for the printed form.
       s.printed_fields |= 1;
       return in.integer(s.printed.page);
     }},
    {"line", false,
     [](JsonCursor& in, BalanceSourceFields& s) {
       s.printed_fields |= 2;
       return read_box(in, s.printed.line);
     }},
    {"amount", false,
     [](JsonCursor& in, BalanceSourceFields& s) {
       s.printed_fields |= 4;
       return read_box(in, s.printed.amount);
     }},
    {"derived", false,
     [](JsonCursor& in, BalanceSourceFields& s) { return in.string_or_null(s.derived); }},
    {"from", false,
     [](JsonCursor& in, BalanceSourceFields& s) {
       // null leaves from empty.
       return in.take_null() || read_array(in, s.from, read_printed_source);
     }},
    {"file", false,
     [](JsonCursor& in, BalanceSourceFields& s) { return in.string_or_null(s.file); }},
};

bool read_balance_source(JsonCursor& in, std::optional<BalanceSource>& out) {
  // A null source clears the optional.
  if (in.take_null()) {
    out.reset();
    return true;
  }
  BalanceSourceFields fields;
  if (!read_object(in, fields, kBalanceSourceFields)) return false;
  BalanceSource& source = out.emplace();
  source.file = std::move(fields.file);
  // A derived name takes precedence: page, line and amount are then ignored even when present.
  if (fields.derived) {
    source.derived = std::move(*fields.derived);
    source.from = std::move(fields.from);
    return true;
  }
  // Without derived, page, line and amount must all have appeared: page and line alone give 3 and
  // fail.
  if (fields.printed_fields != 7) return false;
  source.printed = fields.printed;
  return true;
}

bool read_printed_total_kind(JsonCursor& in, PrintedTotalKind& out) {
  std::string id;
  if (!in.string(id)) return false;
  const std::optional<PrintedTotalKind> kind = printed_total_kind_from_id(id);
  if (!kind) return false;
  out = *kind;
  return true;
}

constexpr Field<PrintedTotal> kPrintedTotalFields[] = {
    {"kind", true,
     [](JsonCursor& in, PrintedTotal& t) { return read_printed_total_kind(in, t.kind); }},
    {"value", true, [](JsonCursor& in, PrintedTotal& t) { return in.integer(t.value); }},
    {"label", true, [](JsonCursor& in, PrintedTotal& t) { return in.string(t.label); }},
    {"source", true,
     [](JsonCursor& in, PrintedTotal& t) { return read_printed_source(in, t.source); }},
};

constexpr Field<ReadingEvidence> kEvidenceFields[] = {
    {"tableFound", true,
     [](JsonCursor& in, ReadingEvidence& e) { return in.boolean(e.table_found); }},
    {"printedTotals", true,
     [](JsonCursor& in, ReadingEvidence& e) {
       // Each printed total is a full object with all four of its keys required.
       return read_array(in, e.printed_totals, [](JsonCursor& c, PrintedTotal& total) {
         return read_object(c, total, kPrintedTotalFields);
       });
     }},
};

constexpr Field<Transaction> kTransactionFields[] = {
    {"id", true, [](JsonCursor& in, Transaction& tx) { return in.string(tx.id); }},
    {"page", true, [](JsonCursor& in, Transaction& tx) { return in.integer(tx.page); }},
    {"lineIndex", true, [](JsonCursor& in, Transaction& tx) { return in.integer(tx.line_index); }},
    {"date", true, [](JsonCursor& in, Transaction& tx) { return in.string(tx.date); }},
    {"rawDate", true, [](JsonCursor& in, Transaction& tx) { return in.string(tx.raw_date); }},
    {"payee", true, [](JsonCursor& in, Transaction& tx) { return in.string(tx.payee); }},
    {"description", true,
     [](JsonCursor& in, Transaction& tx) { return in.string(tx.description); }},
    {"section", true, [](JsonCursor& in, Transaction& tx) { return in.string(tx.section); }},
    {"checkNumber", false,
     [](JsonCursor& in, Transaction& tx) { return in.string_or_null(tx.check_number); }},
    {"reference", false,
     [](JsonCursor& in, Transaction& tx) { return in.string_or_null(tx.reference); }},
    {"amountCents", true,
     [](JsonCursor& in, Transaction& tx) { return in.integer(tx.amount_cents); }},
    {"direction", true,
     [](JsonCursor& in, Transaction& tx) { return read_direction(in, tx.direction); }},
    {"runningBalanceCents", false,
     [](JsonCursor& in, Transaction& tx) { return in.integer_or_null(tx.running_balance_cents); }},
    {"fitid", true, [](JsonCursor& in, Transaction& tx) { return in.string(tx.fitid); }},
    {"sourceFile", false,
     [](JsonCursor& in, Transaction& tx) { return in.string_or_null(tx.source_file); }},
    // Older statements predate manual edits: a missing key means not edited, but null is no
    // boolean.
    {"edited", false, [](JsonCursor& in, Transaction& tx) { return in.boolean(tx.edited); }},
    {"source", false,
     [](JsonCursor& in, Transaction& tx) {
       // null leaves tx.source as it was; otherwise the optional is emplaced and read as a printed
       // source.
       if (in.take_null()) return true;
       return read_printed_source(in, tx.source.emplace());
     }},
};

constexpr Field<StatementMetadata> kMetadataFields[] = {
    {"fileName", true, [](JsonCursor& in, StatementMetadata& m) { return in.string(m.file_name); }},
    {"bankProfile", true,
     [](JsonCursor& in, StatementMetadata& m) { return read_bank_profile(in, m.bank_profile); }},
    {"bankName", true, [](JsonCursor& in, StatementMetadata& m) { return in.string(m.bank_name); }},
    {"accountLabel", true,
     [](JsonCursor& in, StatementMetadata& m) { return in.string(m.account_label); }},
    {"accountLast4", true,
     [](JsonCursor& in, StatementMetadata& m) { return in.string(m.account_last4); }},
    {"currency", true, [](JsonCursor& in, StatementMetadata& m) { return in.string(m.currency); }},
    {"statementType", false,
     [](JsonCursor& in, StatementMetadata& m) {
       return read_statement_type(in, m.statement_type);
     }},
    {"periodStart", false,
     [](JsonCursor& in, StatementMetadata& m) { return in.string_or_null(m.period_start); }},
    {"periodEnd", false,
     [](JsonCursor& in, StatementMetadata& m) { return in.string_or_null(m.period_end); }},
    {"beginningBalanceCents", false,
     [](JsonCursor& in, StatementMetadata& m) {
       return in.integer_or_null(m.beginning_balance_cents);
     }},
    {"endingBalanceCents", false,
     [](JsonCursor& in, StatementMetadata& m) {
       return in.integer_or_null(m.ending_balance_cents);
     }},
    {"pageCount", true,
     [](JsonCursor& in, StatementMetadata& m) { return in.integer(m.page_count); }},
    {"filteredNoiseLines", true,
     [](JsonCursor& in, StatementMetadata& m) { return in.integer(m.filtered_noise_lines); }},
    {"beginningBalanceSource", false,
     [](JsonCursor& in, StatementMetadata& m) {
       return read_balance_source(in, m.beginning_balance_source);
     }},
    {"endingBalanceSource", false,
     [](JsonCursor& in, StatementMetadata& m) {
       return read_balance_source(in, m.ending_balance_source);
     }},
    {"evidence", false,
     [](JsonCursor& in, StatementMetadata& m) {
       // null leaves evidence as it was; an object emplaces it and reads both required keys.
       if (in.take_null()) return true;
       return read_object(in, m.evidence.emplace(), kEvidenceFields);
     }},
};

constexpr Field<RowDiscrepancy> kRowDiscrepancyFields[] = {
    {"transactionId", true,
     [](JsonCursor& in, RowDiscrepancy& r) { return in.string(r.transaction_id); }},
    {"rowIndex", true, [](JsonCursor& in, RowDiscrepancy& r) { return in.integer(r.row_index); }},
    {"page", true, [](JsonCursor& in, RowDiscrepancy& r) { return in.integer(r.page); }},
    {"lineIndex", true, [](JsonCursor& in, RowDiscrepancy& r) { return in.integer(r.line_index); }},
    {"expectedBalanceCents", true,
     [](JsonCursor& in, RowDiscrepancy& r) { return in.integer(r.expected_balance_cents); }},
    {"actualBalanceCents", true,
     [](JsonCursor& in, RowDiscrepancy& r) { return in.integer(r.actual_balance_cents); }},
    {"deltaCents", true,
     [](JsonCursor& in, RowDiscrepancy& r) { return in.integer(r.delta_cents); }},
    {"message", true, [](JsonCursor& in, RowDiscrepancy& r) { return in.string(r.message); }},
};

constexpr Field<ReconciliationSummary> kSummaryFields[] = {
    {"beginningBalanceCents", true,
     [](JsonCursor& in, ReconciliationSummary& s) {
       return in.integer(s.beginning_balance_cents);
     }},
    {"totalCreditsCents", true,
     [](JsonCursor& in, ReconciliationSummary& s) { return in.integer(s.total_credits_cents); }},
    {"totalDebitsCents", true,
     [](JsonCursor& in, ReconciliationSummary& s) { return in.integer(s.total_debits_cents); }},
    {"netChangeCents", true,
     [](JsonCursor& in, ReconciliationSummary& s) { return in.integer(s.net_change_cents); }},
    {"computedEndingBalanceCents", true,
     [](JsonCursor& in, ReconciliationSummary& s) {
       return in.integer(s.computed_ending_balance_cents);
     }},
    {"statementEndingBalanceCents", true,
     [](JsonCursor& in, ReconciliationSummary& s) {
       return in.integer(s.statement_ending_balance_cents);
     }},
    {"discrepancyCents", true,
     [](JsonCursor& in, ReconciliationSummary& s) { return in.integer(s.discrepancy_cents); }},
    {"hasStatementBalances", true,
     [](JsonCursor& in, ReconciliationSummary& s) { return in.boolean(s.has_statement_balances); }},
    {"hasRunningBalance", true,
     [](JsonCursor& in, ReconciliationSummary& s) { return in.boolean(s.has_running_balance); }},
    {"reconciled", true,
     [](JsonCursor& in, ReconciliationSummary& s) { return in.boolean(s.reconciled); }},
    {"discrepancyRows", true,
     [](JsonCursor& in, ReconciliationSummary& s) {
       return read_array(in, s.discrepancy_rows, [](JsonCursor& c, RowDiscrepancy& row) {
         return read_object(c, row, kRowDiscrepancyFields);
       });
     }},
    {"statusMessage", true,
     [](JsonCursor& in, ReconciliationSummary& s) { return in.string(s.status_message); }},
};

constexpr Field<StatementResult> kStatementFields[] = {
    {"metadata", true,
     [](JsonCursor& in, StatementResult& s) {
       // All four parts are required, so a statement needs its transactions and warnings keys even
       // when those lists are empty.
       return read_object(in, s.metadata, kMetadataFields);
     }},
    {"transactions", true,
     [](JsonCursor& in, StatementResult& s) {
       return read_array(in, s.transactions, [](JsonCursor& c, Transaction& tx) {
         return read_object(c, tx, kTransactionFields);
       });
     }},
    {"reconciliation", true,
     [](JsonCursor& in, StatementResult& s) {
       return read_object(in, s.reconciliation, kSummaryFields);
     }},
    {"warnings", true,
     [](JsonCursor& in, StatementResult& s) {
       // Warnings are plain strings; a null in the list fails.
       return read_array(in, s.warnings,
                         [](JsonCursor& c, std::string& warning) { return c.string(warning); });
     }},
};

// Named wrappers, so read_array can take them as element readers.
bool read_statement_object(JsonCursor& in, StatementResult& statement) {
  return read_object(in, statement, kStatementFields);
}

bool read_page_span_object(JsonCursor& in, PageSpan& span) {
  return read_object(in, span, kPageSpanFields);
}

// The whole text is one value, read by `read`, and nothing after it but white space.
template <class T, class Read>
std::optional<T> read_document(std::string_view text, Read read) {
  JsonCursor in(text);
  // The value is built before reading so that readers fill it in place; on any failure or trailing
  // text the whole value is dropped.
  std::optional<T> value(std::in_place);
  // Trailing text such as `{...} x` makes at_end() false.
  if (!read(in, *value) || !in.at_end()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<StatementResult> read_statement_direct(std::string_view text) {
  return read_document<StatementResult>(text, read_statement_object);
}

std::optional<std::vector<StatementResult>> read_statements_direct(std::string_view text) {
  // A top-level array of statements; `[]` gives an empty vector rather than nothing.
  return read_document<std::vector<StatementResult>>(
      text, [](JsonCursor& in, std::vector<StatementResult>& statements) {
        return read_array(in, statements, read_statement_object);
      });
}

std::optional<std::vector<PageSpan>> read_page_spans_direct(std::string_view text) {
  return read_document<std::vector<PageSpan>>(text,
                                              [](JsonCursor& in, std::vector<PageSpan>& spans) {
                                                return read_array(in, spans, read_page_span_object);
                                              });
}

}  // namespace tallyvale
