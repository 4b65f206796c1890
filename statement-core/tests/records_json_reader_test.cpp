/*
 * Checks that the direct readers (read_statement_direct, read_page_spans_direct,
 * read_statements_direct), which go from text straight to values, agree with the strict path of
 * parse_json_strict followed by a tree reader. Every check goes through direct_agrees, which runs
 * both paths on the same text. The direct reader may decline a text and leave it to the strict
 * path, but it must never accept one the strict path refuses, and when both accept they must give
 * equal values. The tests feed valid texts in many forms, texts meant only for the strict path,
 * nesting at the limit, bad texts, numbers compared bit for bit, statement arrays, and randomly
 * damaged texts.
 */
#include "tallyvale/records_json_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statement_builder.h"
#include "tallyvale/records_json.h"

namespace tallyvale {
namespace {

using Json = nlohmann::json;

// What the strict reader (parse_json_strict and the tree readers) makes of a text, if anything.
template <class T>
std::optional<T> read_strictly(std::string_view text, Result<T> (*read)(const Json&)) {
  const Result<Json> parsed = parse_json_strict(text);
  if (!parsed) return std::nullopt;
  // A parse error and a read error both become nullopt, so callers compare only acceptance and the
  // value read, never the error message.
  Result<T> value = read(parsed.value());
  if (!value) return std::nullopt;
  return std::move(value).value();
}

// The direct reader reads what the strict reader reads, or leaves the text to it; it never
// accepts a text the strict reader rejects. Returns whether the direct reader took it.
template <class T>
bool direct_agrees(std::string_view text, std::optional<T> (*direct_read)(std::string_view),
                   Result<T> (*strict_read)(const Json&)) {
  const std::optional<T> direct = direct_read(text);
  const std::optional<T> strict = read_strictly(text, strict_read);
  // ADD_FAILURE records the failure but lets the test go on, so every case in a list is checked
  // and reported along with its text.
  if (direct && !strict) ADD_FAILURE() << "only the direct reader accepts:\n" << text;
  if (direct && strict) {
    // Values are compared only when both paths accepted the text; if only the strict path accepted
    // it, the direct reader simply declined, which is allowed.
    EXPECT_TRUE(*direct == *strict) << "the readers differ on:\n" << text;
  }
  // The result reports only the direct reader's choice. EXPECT_TRUE on it means the direct reader
  // took the text. EXPECT_FALSE means it declined, whether or not the strict path accepted.
  return direct.has_value();
}

bool statement_agrees(std::string_view text) {
  return direct_agrees<StatementResult>(text, read_statement_direct, statement_from_json);
}

bool spans_agree(std::string_view text) {
  return direct_agrees<std::vector<PageSpan>>(text, read_page_spans_direct, page_spans_from_json);
}

bool statements_agree(std::string_view text) {
  return direct_agrees<std::vector<StatementResult>>(text, read_statements_direct,
                                                     statements_from_json);
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  // Only the first occurrence is replaced. The EXPECT_NE fails a case whose pattern is missing
  // from the text, so such a case cannot quietly test the unedited text in its place.
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string replaced_all(std::string text, std::string_view from, std::string_view to) {
  // The next search starts just past the inserted text, so a replacement that contains `from` is
  // not matched again. For example, "a\nb\n" with "\n" to "\r\n" finds index 1, becomes
  // "a\r\nb\n", and resumes at index 3, giving "a\r\nb\r\n" rather than looping forever.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string compact_statement() {
  // Written with write_json's default style. Most cases below edit this exact text, so each edit's
  // pattern must occur in it.
  return write_json(testing::varied_statement());
}

TEST(RecordsJsonReader, ReadsEveryFormTheStrictReaderReads) {
  const std::string compact = compact_statement();
  const std::string pretty = write_json(testing::varied_statement(), JsonStyle::kPretty);
  // Every case here must be read by the strict path, which the ASSERT below checks, and also by
  // the direct reader, with an equal value.
  const std::string cases[] = {
      compact,
      pretty,
      replaced_all(pretty, "\n", "\r\n"),
      to_json(testing::varied_statement()).dump(1, '\t'),
      " \t\r\n" + compact + "\n\n",
      // Keys in another order, as a JSON library with sorted objects writes them.
      Json::parse(compact).dump(),
      // Escapes the engine does not write itself.
      replaced(compact, R"("payee":"Row")", R"("pay\u0065e":"R\u006f\/w")"),
      replaced(compact, R"("currency":"USD")",
               R"("currency":"\u00e9\u20AC\ud83d\ude00\"\\\/\b\f\n\r\t\u0000")"),
      // Optional keys missing or null, unknown keys with values of every kind.
      replaced(compact, R"("checkNumber":null,"reference":null,)", ""),
      replaced(compact, R"(,"edited":true)", ""),
      replaced(compact, R"("periodEnd":"2026-12-31")", R"("periodEnd":null)"),
      // The statement type: a card, or a bank account said outright or by null.
      replaced(compact, R"("periodEnd":)", R"("statementType":"card","periodEnd":)"),
      replaced(compact, R"("periodEnd":)", R"("statementType":"bank","periodEnd":)"),
      replaced(compact, R"("periodEnd":)", R"("statementType":null,"periodEnd":)"),
      replaced(compact, R"({"metadata":)",
               R"({"x":{"a":[1,-2.5e3,{"b":null}],"c":"s","":true,"d":{}},"y":[],)"
               R"("z":-0,"metadata":)"),
      replaced(compact, R"("edited":true)", R"("edited":true,"color":"blue","note":{"k":[]})"),
      // Signed zeros and the edges of each integer type.
      replaced(compact, R"("pageCount":4294967295)", R"("pageCount":-0)"),
      replaced(compact, R"("amountCents":-1,)", R"("amountCents":-0,)"),
      replaced(compact, R"("rowIndex":3,)", R"("rowIndex":18446744073709551615,)"),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // Checking the case with the strict path first means that a decline by the direct reader is
    // reported as a real miss rather than as a bad test text.
    ASSERT_TRUE(read_strictly(text, statement_from_json));
    EXPECT_TRUE(statement_agrees(text));
  }

  // Builds 65 unknown members named k0 to k64, each set to 0 and followed by a comma, to put in
  // front of "metadata".
  std::string many_unknown_keys;
  for (int k = 0; k < 65; ++k)
    many_unknown_keys += "\"k" + std::to_string(k) + "\":0,";
  // A byte order mark, an integer wider than 64 bits, a fraction with 70 digits, and 65 unknown
  // keys. The strict path reads each of these, and the direct reader must decline each one.
  const std::string left_to_the_strict_reader[] = {
      "\xEF\xBB\xBF" + compact,
      replaced(compact, R"({"metadata":)", R"({"big":123456789012345678901234567890,"metadata":)"),
      replaced(compact, R"({"metadata":)",
               R"({"long":0.)" + std::string(70, '1') + R"(,"metadata":)"),
      replaced(compact, R"({"metadata":)", "{" + many_unknown_keys + R"("metadata":)"),
  };
  for (const std::string& text : left_to_the_strict_reader) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(read_strictly(text, statement_from_json));
    // Since the strict path accepted this text, a false result here means the direct reader handed
    // it on, not that it refused it.
    EXPECT_FALSE(statement_agrees(text));
  }
}

// Both readers take 64 levels of nesting and neither takes 65, wherever the levels are.
TEST(RecordsJsonReader, NestingIsBoundAlikeForBothReaders) {
  // nested(3) gives "[[[]]]", which is three levels.
  const auto nested = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  // A statement whose levels, counted from the outermost bracket of the text, reach `total`.
  const auto statement = [&](std::size_t total) {
    // The outermost object of the statement is one level, so total - 1 arrays under "deep" make
    // the deepest point exactly `total` levels from the first brace.
    return replaced(compact_statement(), R"({"metadata":)",
                    R"({"deep":)" + nested(total - 1) + R"(,"metadata":)");
  };
  // The limit itself and one more, so each reader is checked on both sides of the boundary.
  for (const std::size_t total : {kMaxJsonDepth, kMaxJsonDepth + 1}) {
    SCOPED_TRACE(total);
    const bool within = total <= kMaxJsonDepth;
    EXPECT_EQ(read_strictly(statement(total), statement_from_json).has_value(), within);
    EXPECT_EQ(statement_agrees(statement(total)), within);
    // The enclosing array adds one level, so a statement of total - 1 levels inside it reaches
    // `total`.
    EXPECT_EQ(statements_agree("[" + statement(total - 1) + "]"), within);
    // The outer array is one level, the span object another, and nested(total - 2) the rest, so
    // the total again comes to `total`, here inside a span rather than a statement.
    EXPECT_EQ(spans_agree(R"([{"page":1,"x":1,"y":2,"width":1,"height":1,"text":"a","deep":)" +
                          nested(total - 2) + "}]"),
              within);
  }
}

// This test checks only that the direct reader declines each text: malformed JSON, duplicate keys
// (also when spelled with escapes), wrong types, out-of-range integers, unknown enum names,
// missing required keys, and a truncated byte order mark.
TEST(RecordsJsonReader, LeavesEveryBadTextToTheStrictReader) {
  const std::string good = compact_statement();
  const std::string cases[] = {
      "",
      " ",
      "{}",
      "[]",
      "null",
      good + "x",
      good + good,
      good.substr(0, good.size() - 1),
      replaced(good, R"("edited":true)", R"("edited":true,"edited":true)"),
      replaced(good, R"("edited":true)", R"("edited":true,"x":1,"x":2)"),
      replaced(good, R"("edited":true)", R"("edited":true,"x":{"a":1,"a":2})"),
      replaced(good, R"("edited":true)", R"("edited":true,"x":[{"a":1,"\u0061":2}])"),
      replaced(good, R"("payee":"Row")", R"("payee":"Row","pay\u0065e":"Row")"),
      replaced(good, R"("edited":true)", R"("edited":null)"),
      replaced(good, R"("edited":true)", R"("edited":"true")"),
      replaced(good, R"("edited":true)", R"("edited":tru)"),
      replaced(good, R"("edited":true)", R"("edited":True)"),
      replaced(good, R"("payee":"Row")", R"("payee":null)"),
      replaced(good, R"("payee":"Row")", R"("payee":1)"),
      replaced(good, R"("payee":"Row")", R"("payee":["Row"])"),
      replaced(good, R"("payee":"Row")", R"("payee":'Row')"),
      replaced(good, R"("payee":"Row")", R"("payee":"R\xw")"),
      replaced(good, R"("payee":"Row")", R"("payee":"R\u00")"),
      replaced(good, R"("payee":"Row")", R"("payee":"R\ud800")"),
      replaced(good, R"("payee":"Row")", R"("payee":"R\ud800\u0041")"),
      replaced(good, R"("payee":"Row")", R"("payee":"R\udc00\ud800")"),
      replaced(good, R"("payee":"Row")", "\"payee\":\"R\tw\""),
      replaced(good, R"("payee":"Row")", "\"payee\":\"R\xe9w\""),
      replaced(good, R"("payee":"Row")", "\"payee\":\"R\xed\xa0\x80w\""),
      replaced(good, R"("payee":"Row")", "\"payee\":\"R\xc0\xafw\""),
      replaced(good, R"("payee":"Row")", R"("payee" "Row")"),
      replaced(good, R"("payee":"Row",)", R"("payee":"Row",,)"),
      replaced(good, R"("payee":"Row",)", R"(payee:"Row",)"),
      replaced(good, R"(,"edited":true})", R"(,"edited":true,})"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":01,)"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":+1,)"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":1.,)"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":.5,)"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":-,)"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":1e2,)"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":1.0,)"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":NaN,)"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":9223372036854775808,)"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":-9223372036854775809,)"),
      replaced(good, R"("amountCents":0,)", R"("amountCents":18446744073709551616,)"),
      replaced(good, R"("pageCount":4294967295)", R"("pageCount":4294967296)"),
      replaced(good, R"("pageCount":4294967295)", R"("pageCount":-1)"),
      replaced(good, R"("direction":"credit")", R"("direction":"Credit")"),
      replaced(good, R"("bank_of_america")", R"("citi")"),
      replaced(good, R"("periodEnd":)", R"("statementType":"savings","periodEnd":)"),
      replaced(good, R"("periodEnd":)", R"("statementType":"Card","periodEnd":)"),
      replaced(good, R"("periodEnd":)", R"("statementType":1,"periodEnd":)"),
      replaced(good, R"("periodEnd":)",
               R"("statementType":"card","statementType":"card","periodEnd":)"),
      replaced(good, R"("fitid":)", R"("fitidx":)"),
      replaced(good, R"({"metadata":)", R"({"meta":)"),
      replaced(good, R"("warnings":[)", R"("warnings":[1,)"),
      replaced(good, R"("warnings":[)", R"("warnings":[null,)"),
      replaced(good, R"("discrepancyRows":[)", R"("discrepancyRows":[[],)"),
      replaced(good, R"("transactions":[)", R"("transactions":[null,)"),
      replaced(good, R"("reconciliation":{)", R"("reconciliation":null,"r":{)"),
      replaced(good, R"({"metadata":)", R"({"x":[1,],"metadata":)"),
      replaced(good, R"({"metadata":)", R"({"x":{"a"},"metadata":)"),
      replaced(good, R"({"metadata":)", R"({"x":nul,"metadata":)"),
      replaced(good, R"({"metadata":)", R"({"x":/*c*/1,"metadata":)"),
      "\xEF\xBB" + good,
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_statement_direct(text));
  }
}

std::string two_spans(std::string_view number) {
  // The number goes into "x" of the first span and "y" of the second. The second span's keys are
  // written in reverse order, so both positions and both key orders are read.
  const std::string n(number);
  return R"([{"page":1,"x":)" + n + R"(,"y":2,"width":-1,"height":9,"text":"a"},)" +
         R"({"text":"b","height":0,"width":0,"y":)" + n + R"(,"x":0,"page":2}])";
}

TEST(RecordsJsonReader, ReadsSpansAsTheStrictReaderDoes) {
  // Read directly, to the very bit: signed zeros, rounding, underflow, the integer extremes.
  const std::string_view numbers[] = {
      "0",
      "-0",
      "1",
      "-1",
      "0.5",
      "-0.0",
      "20.5",
      "1e2",
      "1E-2",
      "-1.5e+3",
      "0.1",
      "1e308",
      "4.9e-324",
      "1e-400",
      "123456789.123456789",
      "9007199254740993",
      "18446744073709551615",
      "-9223372036854775808",
  };
  // Each number must be taken directly, with the same bits as the strict path gives.
  for (const std::string_view number : numbers) {
    SCOPED_TRACE(number);
    const std::string text = two_spans(number);
    EXPECT_TRUE(spans_agree(text));
    const auto direct = read_page_spans_direct(text);
    const auto strict = read_strictly(text, page_spans_from_json);
    ASSERT_TRUE(direct && strict);
    for (std::size_t i = 0; i < 2; ++i) {
      // Comparing bit patterns tells -0 from 0 and catches a difference in the last bit of
      // rounding; comparing doubles with == would miss both.
      EXPECT_EQ(std::bit_cast<uint64_t>((*direct)[i].x), std::bit_cast<uint64_t>((*strict)[i].x));
      EXPECT_EQ(std::bit_cast<uint64_t>((*direct)[i].y), std::bit_cast<uint64_t>((*strict)[i].y));
    }
  }
  // Left to the strict reader: integers beyond 64 bits. Refused by both: malformed numbers and
  // numbers beyond the range of double.
  for (const std::string_view number : {"18446744073709551616", "-9223372036854775809", "01", "1.",
                                        "-", "1e", ".5", "+1", "1e309", "-1e309"}) {
    SCOPED_TRACE(number);
    EXPECT_FALSE(spans_agree(two_spans(number)));
  }
  // An empty array is a valid list of no spans, and an unknown key such as "extra" is ignored.
  EXPECT_TRUE(spans_agree("[]"));
  EXPECT_TRUE(spans_agree(
      R"([{"page":1,"x":10,"y":20.5,"width":-1,"height":9,"text":"01/05","extra":true}])"));
  // Cases without "text", with a fractional page, or with an object instead of an array at the
  // top.
  EXPECT_FALSE(spans_agree(R"([{"page":1,"x":1,"y":2,"width":1,"height":1}])"));
  EXPECT_FALSE(spans_agree(R"([{"page":1.5,"x":1,"y":2,"width":1,"height":1,"text":""}])"));
  EXPECT_FALSE(spans_agree(R"({"page":1})"));
}

TEST(RecordsJsonReader, ReadsStatementArraysAsTheStrictReaderDoes) {
  const std::string one = compact_statement();
  EXPECT_TRUE(statements_agree("[]"));
  // Two copies of one statement separated by a comma, then whitespace around the brackets; both
  // forms must be read directly.
  EXPECT_TRUE(statements_agree("[" + one + "," + one + "]"));
  EXPECT_TRUE(statements_agree(" [ " + one + " ] "));
  EXPECT_FALSE(statements_agree("[" + one + ",]"));
  EXPECT_FALSE(statements_agree("[" + one + ",1]"));
  // A lone statement, not wrapped in an array, is not a list of statements.
  EXPECT_FALSE(statements_agree(one));
}

// Small damage anywhere in a valid text: the direct reader must never take what the strict
// reader refuses, nor read it differently.
TEST(RecordsJsonReader, AgreesWithTheStrictReaderOnDamagedTexts) {
  // The bytes that edits insert or write over: JSON punctuation, digits, the letters of literals
  // and escapes, control bytes, a two-byte UTF-8 sequence and a byte that never occurs in UTF-8.
  constexpr std::string_view kBytes =
      "{}[]:,\"\\ \t\n0123456789-+.eEtrufalsn/u\x01\x7f\xc3\xa9\xff";
  uint32_t seed = 12345;
  // A linear congruential step with a fixed seed, so every run makes the same edits and a failure
  // can be reproduced. Dropping the low 8 bits avoids the short cycles that the low bits of such a
  // generator have.
  auto next = [&seed](std::size_t bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>((seed >> 8) % bound);
  };
  StatementResult small = testing::varied_statement();
  // Only two transactions are kept, so the statement text stays short and edits more often hit its
  // structure.
  small.transactions.resize(2);
  const std::string spans =
      R"([{"page":1,"x":10.25,"y":-0.5,"width":1e2,"height":9,"text":"\u00e9\n"},)"
      R"({"page":2,"x":0,"y":1E-3,"width":-1,"height":0.5,"text":"b","k":[{}]}])";
  const std::string bases[] = {write_json(small), write_json(small, JsonStyle::kPretty), spans};
  std::size_t taken = 0;
  for (const std::string& base : bases) {
    for (int round = 0; round < 1500; ++round) {
      std::string text = base;
      // Each round makes one to three edits to a fresh copy of the base text.
      for (int edits = 1 + static_cast<int>(next(3)); edits > 0; --edits) {
        const std::size_t at = next(text.size());
        const char byte = kBytes[next(kBytes.size())];
        // The four kinds of edit are: delete a byte, insert a byte, overwrite a byte, or copy a
        // slice of 1 to 8 bytes from elsewhere in the text to `at`.
        switch (next(4)) {
          case 0:
            text.erase(at, 1);
            break;
          case 1:
            text.insert(at, 1, byte);
            break;
          case 2:
            text[at] = byte;
            break;
          default:
            // substr clamps the slice at the end of the text, so a start near the end copies fewer
            // bytes.
            text.insert(at, text.substr(next(text.size()), 1 + next(8)));
        }
      }
      SCOPED_TRACE(text);
      // The spans base is recognized by its address in bases, since the spans text must go to the
      // span readers rather than the statement readers.
      const bool direct = &base == &bases[2] ? spans_agree(text) : statement_agrees(text);
      taken += direct ? 1 : 0;
    }
  }
  // At least one damaged text must still be taken directly, or the test would pass trivially
  // because the direct reader declined everything.
  EXPECT_GT(taken, 0u);
}

}  // namespace
}  // namespace tallyvale
