/*
 * Tests writing statements as JSON and reading them back. to_json builds an ordered tree, and
 * write_json writes either that tree or a statement directly. read_statement, statement_from_json,
 * read_statements and read_page_spans read text back, and read_statement_direct acts as a second
 * reader. The tests check key order, absent values written as null, round trips, that both writing
 * paths give the same bytes, the exact form of a transaction, where sources and the statement type
 * appear, error messages that name the path of the bad key, and the nesting limit. Most cases
 * start from sample_statement or sourced_statement and change one spot of the written text through
 * edited_text or a similar lambda.
 */
#include "tallyvale/records_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

#include "statement_builder.h"
#include "tallyvale/json_writer.h"
#include "tallyvale/parse.h"
#include "tallyvale/records_json_reader.h"

namespace tallyvale {
namespace {

using Json = nlohmann::json;

StatementResult sample_statement() {
  // The statement starts as what parse_statement makes of no input under the name "march.pdf", and
  // its metadata is then filled in by hand.
  StatementResult s = parse_statement({}, "march.pdf");
  s.metadata.bank_profile = BankProfile::kWellsFargo;
  s.metadata.bank_name = "Wells Fargo";
  s.metadata.period_start = "2026-03-01";
  s.metadata.period_end = "2026-03-31";
  s.metadata.beginning_balance_cents = 100000;
  s.metadata.ending_balance_cents = -250;
  s.metadata.page_count = 2;
  s.metadata.filtered_noise_lines = 7;
  // The arguments are the amount, running balance, page and line. The expected text in
  // WritesATransactionInItsFixedForm shows them as amountCents, runningBalanceCents, page and
  // lineIndex.
  Transaction check = testing::make_transaction(-12000, 88000, 2, 14);
  check.check_number = "1043";
  check.reference = "A1B2C3";
  check.edited = true;
  s.transactions = {testing::make_transaction(5000), check};
  testing::number_transactions(s.transactions);
  // The first row's source file is cleared so that the written form includes a null sourceFile,
  // which WritesEveryKeyInTableOrderWithAbsentAsNull checks.
  s.transactions[0].source_file.reset();
  return s;
}

// A statement read from a PDF: where its rows and balances were printed, a derived balance from
// another file of a merge, and the reading's evidence.
StatementResult sourced_statement() {
  StatementResult s = sample_statement();
  // x0 of 480.004 is below the hundredth of a point that gets written. Tests that need a round
  // trip set it to 480 first.
  s.transactions[0].source = PrintedSource{
      .page = 2, .line = {72, 100.5, 540, 112.25}, .amount = {480.004, 100.5, 540, 112.25}};
  s.metadata.beginning_balance_source = testing::printed_balance(1, 80);
  s.metadata.ending_balance_source =
      testing::derived_balance("closing balance less the summary's terms",
                               {testing::printed_at(1, 90), testing::printed_at(1, 100)});
  // Marks this derived balance as coming from another file of a merge, so "file" is written after
  // its terms.
  s.metadata.ending_balance_source->file = "feb.pdf";
  s.metadata.evidence =
      testing::evidence_of(true, {PrintedTotal{.kind = PrintedTotalKind::kDebits,
                                               .value = 12000,
                                               .label = "Total withdrawals",
                                               .source = testing::printed_at(3, 400)}});
  return s;
}

std::vector<std::string> keys_of(const OrderedJson& object) {
  // OrderedJson keeps members in the order they were added, so this gives the keys in the order
  // to_json wrote them.
  std::vector<std::string> keys;
  for (const auto& item : object.items())
    keys.push_back(item.key());
  return keys;
}

TEST(RecordsJson, WritesEveryKeyInTableOrderWithAbsentAsNull) {
  const OrderedJson json = to_json(sample_statement());
  EXPECT_EQ(keys_of(json),
            (std::vector<std::string>{"metadata", "transactions", "reconciliation", "warnings"}));
  EXPECT_EQ(keys_of(json["metadata"]),
            (std::vector<std::string>{"fileName", "bankProfile", "bankName", "accountLabel",
                                      "accountLast4", "currency", "periodStart", "periodEnd",
                                      "beginningBalanceCents", "endingBalanceCents", "pageCount",
                                      "filteredNoiseLines"}));
  const OrderedJson& tx = json["transactions"][0];
  EXPECT_EQ(keys_of(tx), (std::vector<std::string>{
                             "id", "page", "lineIndex", "date", "rawDate", "payee", "description",
                             "section", "checkNumber", "reference", "amountCents", "direction",
                             "runningBalanceCents", "fitid", "sourceFile", "edited"}));
  // These four members are absent on the first row, yet they are written as null rather than left
  // out.
  EXPECT_TRUE(tx["checkNumber"].is_null());
  EXPECT_TRUE(tx["reference"].is_null());
  EXPECT_TRUE(tx["runningBalanceCents"].is_null());
  EXPECT_TRUE(tx["sourceFile"].is_null());
  EXPECT_EQ(json["transactions"][1]["direction"], "debit");
  EXPECT_EQ(json["metadata"]["bankProfile"], "wells_fargo");
  EXPECT_EQ(keys_of(json["reconciliation"]),
            (std::vector<std::string>{
                "beginningBalanceCents", "totalCreditsCents", "totalDebitsCents", "netChangeCents",
                "computedEndingBalanceCents", "statementEndingBalanceCents", "discrepancyCents",
                "hasStatementBalances", "hasRunningBalance", "reconciled", "discrepancyRows",
                "statusMessage"}));
}

TEST(RecordsJson, RoundTripsEveryField) {
  StatementResult original = sample_statement();
  // A discrepancy row is added because sample_statement has none, so the round trip also covers
  // that list.
  original.reconciliation.discrepancy_rows.push_back(
      RowDiscrepancy{"tx-0002", 1, 2, 14, 105000, 88000, -17000, "Page 2 line 14: ..."});
  // The tree is written to text and the text read back, so the whole path from a value to bytes
  // and back is covered.
  const Result<StatementResult> back = read_statement(write_json(to_json(original)));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back.value(), original);
}

TEST(RecordsJson, WriterGivesTheJsonTreesBytes) {
  // Lone Latin-1 bytes, an encoded surrogate, an overlong form, a truncated sequence, bytes never
  // valid in UTF-8, and a stray continuation byte. Both writing paths must still give the same
  // bytes for these.
  StatementResult invalid_utf8 = testing::varied_statement();
  invalid_utf8.metadata.file_name = "caf\xe9.pdf";
  invalid_utf8.transactions[0].description = "\xed\xa0\x80 surrogate, \xc0\xaf overlong";
  invalid_utf8.transactions[1].check_number = "truncated \xe2\x82";
  invalid_utf8.reconciliation.discrepancy_rows[0].message = "\xff\xfe";
  invalid_utf8.warnings.push_back("stray \x80 byte\n");
  StatementResult with_rows = sample_statement();
  with_rows.reconciliation.discrepancy_rows.push_back(
      RowDiscrepancy{"tx-0002", 1, 2, 14, 105000, 88000, -17000, "Page 2 line 14: ..."});
  const StatementResult statements[] = {testing::varied_statement(), invalid_utf8, with_rows,
                                        sample_statement(), StatementResult{}};
  for (const StatementResult& s : statements) {
    for (const JsonStyle style : {JsonStyle::kCompact, JsonStyle::kPretty}) {
      SCOPED_TRACE(s.metadata.file_name + (style == JsonStyle::kPretty ? " pretty" : " compact"));
      // Writing the statement directly must give the same bytes, in both styles, as writing the
      // tree that to_json builds from it.
      EXPECT_EQ(write_json(s, style), write_json(to_json(s), style));
    }
  }
}

TEST(RecordsJson, WritesATransactionInItsFixedForm) {
  // The minimum int64 running balance checks that the most negative value is written exactly.
  Transaction tx = testing::make_transaction(-4500, std::numeric_limits<int64_t>::min(), 2, 14);
  tx.id = "tx-0002";
  tx.description = "Caf\xc3\xa9 \"Lune\"\t#4";
  tx.reference = "A1";
  tx.fitid = "TV00";
  std::string text;
  JsonWriter out(text, JsonStyle::kCompact);
  write_to(out, tx);
  // The quotes and tab in the description are escaped, while the UTF-8 bytes of é are written as
  // they are.
  EXPECT_EQ(text,
            R"({"id":"tx-0002","page":2,"lineIndex":14,"date":"2026-01-05","rawDate":"01/05",)"
            "\"payee\":\"Row\",\"description\":\"Caf\xc3\xa9 \\\"Lune\\\"\\t#4\","
            R"("section":"Transactions","checkNumber":null,"reference":"A1","amountCents":-4500,)"
            R"("direction":"debit","runningBalanceCents":-9223372036854775808,"fitid":"TV00",)"
            R"("sourceFile":"statement.pdf","edited":false})");
}

TEST(RecordsJson, StatementsRoundTripThroughTheDirectReader) {
  // The default statement is included so that empty lists and null values also round trip.
  for (const StatementResult& original : {testing::varied_statement(), StatementResult{}}) {
    for (const JsonStyle style : {JsonStyle::kCompact, JsonStyle::kPretty}) {
      const std::string text = write_json(original, style);
      SCOPED_TRACE(text);
      const std::optional<StatementResult> direct = read_statement_direct(text);
      ASSERT_TRUE(direct);
      EXPECT_EQ(*direct, original);
      const Result<StatementResult> back = read_statement(text);
      ASSERT_TRUE(back) << back.error();
      EXPECT_EQ(back.value(), original);
    }
  }
}

TEST(RecordsJson, SourcesAreWrittenOnlyWhenPresentAndReadBackEqual) {
  StatementResult original = sourced_statement();
  // The writer keeps hundredths of a point, so the 480.004 set by sourced_statement would come
  // back as 480. Setting it to 480 lets the round trip compare equal.
  original.transactions[0].source->amount.x0 = 480;  // written to the hundredth of a point
  for (const JsonStyle style : {JsonStyle::kCompact, JsonStyle::kPretty}) {
    const std::string text = write_json(original, style);
    SCOPED_TRACE(text);
    EXPECT_EQ(text, write_json(to_json(original), style));
    const std::optional<StatementResult> direct = read_statement_direct(text);
    ASSERT_TRUE(direct);
    EXPECT_EQ(*direct, original);
    const Result<StatementResult> back = read_statement(text);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value(), original);
  }

  const std::string compact = write_json(sourced_statement());
  // Whole coordinates are written with ".0", and the source object follows "edited" as the last
  // member of the row.
  EXPECT_NE(compact.find(R"("edited":false,"source":{"page":2,"line":[72.0,100.5,540.0,112.25],)"
                         R"("amount":[480.0,100.5,540.0,112.25]}})"),
            std::string::npos);
  EXPECT_NE(compact.find(R"("filteredNoiseLines":7,"beginningBalanceSource":{"page":1,)"),
            std::string::npos);
  EXPECT_NE(compact.find(R"("endingBalanceSource":{"derived":"closing balance less the )"
                         R"(summary's terms","from":[{"page":1,)"),
            std::string::npos);
  EXPECT_NE(compact.find(R"("file":"feb.pdf"},"evidence":{"tableFound":true,"printedTotals":)"
                         R"([{"kind":"debits","value":12000,"label":"Total withdrawals",)"),
            std::string::npos);
  // A row typed in, and a statement not read from a PDF, say nothing of sources.
  EXPECT_EQ(write_json(sample_statement()).find("ource\""), std::string::npos);
  // The second row was typed in (edited is true) and has no source, so no "source" member follows
  // it.
  EXPECT_EQ(compact.find(R"("edited":true,"source")"), std::string::npos);
}

TEST(RecordsJson, RejectsBadSourcesNamingTheKey) {
  const std::string text = write_json(sourced_statement());
  const auto edited = [&](std::string_view from, std::string_view to) {
    std::string out = text;
    const std::size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
  };
  // Each case gives a damaged text and the exact error read_statement must report, with the path
  // down to the bad member.
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {edited(R"("line":[72.0,100.5,540.0,112.25])", R"("line":[72.0,100.5,540.0])"),
       "transactions[0].source.line: expected an array of four numbers"},
      {edited(R"("line":[72.0,100.5,)", R"("line":[72.0,"100.5",)"),
       "transactions[0].source.line[1]: expected a number, found string"},
      {edited(R"("source":{"page":2,)", R"("source":{"pages":2,)"),
       "transactions[0].source.page: required key is missing"},
      {edited(R"("kind":"debits")", R"("kind":"withdrawals")"),
       "metadata.evidence.printedTotals[0].kind: unknown printed total 'withdrawals', expected "
       "\"credits\", \"debits\" or \"count\""},
      {edited(R"("tableFound":true)", R"("tableFound":1)"),
       "metadata.evidence.tableFound: expected a boolean, found number"},
      {edited(R"("beginningBalanceSource":{"page":1,)", R"("beginningBalanceSource":{)"),
       "metadata.beginningBalanceSource.page: required key is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The direct reader must decline each text, and the strict reader must refuse it with exactly
    // the expected message.
    EXPECT_FALSE(read_statement_direct(c.text));
    const Result<StatementResult> result = read_statement(c.text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.message);
  }
  // Edges are kept to the hundredth of a point, as written, by both readers: reconciling a
  // statement again gives the same verdict on the same boxes.
  const std::string finer = edited(R"("amount":[480.0,100.5,)", R"("amount":[480.004,100.5,)");
  const std::optional<StatementResult> direct = read_statement_direct(finer);
  const Result<StatementResult> strict = read_statement(finer);
  ASSERT_TRUE(direct && strict);
  EXPECT_EQ(direct->transactions[0].source->amount.x0, 480.0);
  EXPECT_EQ(strict.value().transactions[0].source->amount.x0, 480.0);

  // Null is absent, as for every optional member.
  const Result<StatementResult> nulls =
      read_statement(edited(R"("evidence":{)", R"("evidence":null,"x":{)"));
  ASSERT_TRUE(nulls) << nulls.error();
  EXPECT_FALSE(nulls.value().metadata.evidence);
}

TEST(RecordsJson, WritesInvalidUtf8AsReplacementCharacters) {
  StatementResult s = sample_statement();
  s.transactions[0].description = "caf\xe9";
  const std::string text = write_json(to_json(s));
  // The lone byte 0xE9 is written as EF BF BD, the UTF-8 encoding of U+FFFD.
  EXPECT_NE(text.find("caf\xef\xbf\xbd"), std::string::npos);
}

// Replaces the first occurrence of `from` in the valid statement text.
std::string edited_text(std::string_view from, std::string_view to) {
  // Each call starts from the written sample statement, so each case differs from the valid text
  // in one spot only.
  std::string text = write_json(to_json(sample_statement()));
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A card says so in one member after the currency; a bank statement has no such member, so its
// JSON is the same as before statements had a type.
TEST(RecordsJson, OnlyACardStatementCarriesItsType) {
  StatementResult card = sample_statement();
  card.metadata.statement_type = StatementType::kCreditCard;
  const StatementResult bank = sample_statement();
  for (const JsonStyle style : {JsonStyle::kCompact, JsonStyle::kPretty}) {
    SCOPED_TRACE(style == JsonStyle::kPretty ? "pretty" : "compact");
    EXPECT_EQ(write_json(card, style), write_json(to_json(card), style));
    EXPECT_EQ(write_json(bank, style), write_json(to_json(bank), style));
  }
  EXPECT_NE(write_json(card).find(R"("currency":"USD","statementType":"card","periodStart")"),
            std::string::npos)
      << write_json(card);
  EXPECT_EQ(write_json(bank).find("statementType"), std::string::npos);
  std::string card_text = write_json(card);
  // 23 is the length of `"statementType":"card",`, so removing it must leave exactly the bank
  // statement's text.
  card_text.erase(card_text.find(R"("statementType":"card",)"), 23);
  EXPECT_EQ(card_text, write_json(bank));

  for (const StatementResult& original : {card, bank}) {
    const std::string text = write_json(original);
    SCOPED_TRACE(text);
    const std::optional<StatementResult> direct = read_statement_direct(text);
    ASSERT_TRUE(direct);
    EXPECT_EQ(*direct, original);
    // The text is parsed with the ordinary nlohmann parser rather than parse_json_strict, so the
    // tree reader is tested on its own.
    const Result<StatementResult> strict = statement_from_json(Json::parse(text));
    ASSERT_TRUE(strict) << strict.error();
    EXPECT_EQ(strict.value(), original);
  }
}

TEST(RecordsJson, StatementTypeAbsentNullOrBankIsABankStatement) {
  struct Case {
    std::string member;
    StatementType type;
  };
  const Case cases[] = {
      {"", StatementType::kBankAccount},
      {R"("statementType":null,)", StatementType::kBankAccount},
      {R"("statementType":"bank",)", StatementType::kBankAccount},
      {R"("statementType":"card",)", StatementType::kCreditCard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    // The member, if any, goes just before "periodStart", where the writer places it for a card.
    const std::string text = edited_text(R"("periodStart")", c.member + R"("periodStart")");
    const Result<StatementResult> read = read_statement(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value().metadata.statement_type, c.type);
    const Result<StatementResult> strict = statement_from_json(Json::parse(text));
    ASSERT_TRUE(strict) << strict.error();
    EXPECT_EQ(strict.value().metadata.statement_type, c.type);
  }
}

TEST(RecordsJson, RejectsBadDocumentsNamingTheKey) {
  struct Case {
    std::string name;
    std::string text;
    std::string message;
  };
  // Paths join object keys with "." and array positions with "[n]". A duplicate is reported even
  // inside an unknown object, and a document whose top level is not an object is reported at
  // "document".
  const Case cases[] = {
      {"duplicate key in a transaction",
       edited_text(R"("edited":false)", R"("edited":false,"edited":true)"),
       "transactions[0].edited: duplicate key"},
      {"duplicate top-level key", edited_text(R"("warnings":)", R"("warnings":[],"warnings":)"),
       "warnings: duplicate key"},
      {"duplicate key in an unknown object",
       edited_text(R"({"metadata":)", R"({"x":{"a":1,"a":2},"metadata":)"), "x.a: duplicate key"},
      {"missing fitid", edited_text(R"("fitid":)", R"("fitidx":)"),
       "transactions[0].fitid: required key is missing"},
      {"amount as text", edited_text(R"("amountCents":5000)", R"("amountCents":"5000")"),
       "transactions[0].amountCents: expected an integer, found string"},
      {"amount with a fraction", edited_text(R"("amountCents":5000)", R"("amountCents":50.5)"),
       "transactions[0].amountCents: expected an integer, found number"},
      {"amount beyond int64",
       edited_text(R"("amountCents":5000)", R"("amountCents":9223372036854775808)"),
       "transactions[0].amountCents: integer out of range"},
      {"negative page", edited_text(R"("page":1)", R"("page":-1)"),
       "transactions[0].page: integer out of range"},
      {"page beyond 32 bits", edited_text(R"("pageCount":2)", R"("pageCount":4294967296)"),
       "metadata.pageCount: integer out of range"},
      {"unknown direction", edited_text(R"("direction":"credit")", R"("direction":"Credit")"),
       "transactions[0].direction: unknown direction 'Credit'"},
      {"unknown profile", edited_text(R"("wells_fargo")", R"("citi")"),
       "metadata.bankProfile: unknown bank profile 'citi'"},
      {"unknown statement type",
       edited_text(R"("periodStart")", R"("statementType":"savings","periodStart")"),
       "metadata.statementType: unknown statement type 'savings', expected \"bank\" or \"card\""},
      {"statement type in capitals",
       edited_text(R"("periodStart")", R"("statementType":"Card","periodStart")"),
       "metadata.statementType: unknown statement type 'Card', expected \"bank\" or \"card\""},
      {"statement type not a string",
       edited_text(R"("periodStart")", R"("statementType":1,"periodStart")"),
       "metadata.statementType: expected a string, found number"},
      {"edited as null", edited_text(R"("edited":false)", R"("edited":null)"),
       "transactions[0].edited: expected a boolean, found null"},
      {"required key as null", edited_text(R"("payee":"Row")", R"("payee":null)"),
       "transactions[0].payee: expected a string, found null"},
      {"missing metadata", edited_text(R"({"metadata":)", R"({"meta":)"),
       "metadata: required key is missing"},
      {"warning not a string", edited_text(R"("warnings":[)", R"("warnings":[1,)"),
       "warnings[0]: expected a string, found number"},
      {"array at the top", "[]", "document: expected an object, found array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<StatementResult> result = read_statement(c.text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.message);
  }
}

TEST(RecordsJson, SyntaxErrorsKeepTheParsersDescription) {
  const Result<StatementResult> result = read_statement("{\"metadata\": ");
  ASSERT_FALSE(result);
  // rfind(..., 0) == 0 tests that the error starts with this prefix. The 13-character text
  // `{"metadata": ` ends at column 13, so the parser stops at column 14.
  EXPECT_EQ(result.error().rfind("parse error at line 1, column 14", 0), 0u) << result.error();
}

TEST(RecordsJson, OptionalKeysMayBeMissingOrNullAndUnknownKeysAreIgnored) {
  // Here the parsed tree is edited directly rather than the text, and the result is read with
  // statement_from_json.
  Json json = Json::parse(write_json(to_json(sample_statement())));
  Json& tx = json["transactions"][1];
  tx.erase("checkNumber");
  tx["reference"] = nullptr;
  tx.erase("runningBalanceCents");
  tx.erase("sourceFile");
  tx.erase("edited");
  tx["color"] = "blue";
  // Missing and null are also accepted in metadata, for an optional string and an optional
  // balance.
  json["metadata"].erase("periodStart");
  json["metadata"]["endingBalanceCents"] = nullptr;
  const Result<StatementResult> result = statement_from_json(json);
  ASSERT_TRUE(result) << result.error();
  const Transaction& read = result.value().transactions[1];
  EXPECT_FALSE(read.check_number);
  EXPECT_FALSE(read.reference);
  EXPECT_FALSE(read.running_balance_cents);
  EXPECT_FALSE(read.source_file);
  EXPECT_FALSE(read.edited);
  EXPECT_FALSE(result.value().metadata.period_start);
  EXPECT_FALSE(result.value().metadata.ending_balance_cents);
}

TEST(PageSpansJson, ReadsSpansAndNamesTheBadOne) {
  const auto good = read_page_spans(
      R"([{"page":1,"x":10,"y":20.5,"width":-1,"height":9,"text":"01/05","extra":true}])");
  ASSERT_TRUE(good) << good.error();
  // The braced list gives page, x, y, width, height and text in that order. The "extra" key is
  // ignored.
  EXPECT_EQ(good.value(), (std::vector<PageSpan>{{1, 10, 20.5, -1, 9, "01/05"}}));

  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {R"({"page":1})", "document: expected an array, found object"},
      {R"([{"page":1,"x":1,"y":"2","width":1,"height":1,"text":""}])",
       "[0].y: expected a number, found string"},
      {R"([{"page":1,"x":1,"y":2,"width":1,"height":1,"text":"a"},{"page":0.5}])",
       "[1].page: expected an integer, found number"},
      {R"([{"page":1,"x":1,"x":1,"y":2,"width":1,"height":1,"text":"a"}])", "[0].x: duplicate key"},
      {R"([[1,[2]],"s",{"a":{"b":[{},{"c":1,"c":2}]}}])", "[2].a.b[1].c: duplicate key"},
      {R"([[],{"page":1,"x":1,"y":2,"width":1,"height":1}])",
       "[0]: expected an object, found array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = read_page_spans(c.text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.message);
  }
}

TEST(ParseJsonStrict, DuplicateKeysInLargeObjectsAreFound) {
  // Object sizes on both sides of 32 keys, plus a small and a large one.
  for (const int keys : {2, 32, 33, 34, 200}) {
    SCOPED_TRACE(keys);
    std::string text = R"({"outer":[{)";
    for (int k = 0; k < keys; ++k)
      text += "\"k" + std::to_string(k) + "\":" + std::to_string(k) + ",";
    // Dropping the trailing comma and closing the object gives a valid text with `keys` distinct
    // members.
    const Result<nlohmann::json> clean = parse_json_strict(text.substr(0, text.size() - 1) + "}]}");
    ASSERT_TRUE(clean) << clean.error();
    EXPECT_EQ(clean.value()["outer"][0].size(), std::size_t(keys));
    // A second "k1" goes after the last member, so the duplicate appears only at the end of the
    // object.
    const Result<nlohmann::json> repeated = parse_json_strict(text + R"("k1":0}]})");
    ASSERT_FALSE(repeated);
    EXPECT_EQ(repeated.error(), "outer[0].k1: duplicate key");
  }
}

std::string repeated(std::string_view text, std::size_t times) {
  // Returns `text` repeated `times` times, or an empty string when times is 0.
  std::string out;
  for (std::size_t i = 0; i < times; ++i)
    out += text;
  return out;
}

// Every level of nesting costs memory and stack: 64 levels are read, a 65th is refused before it
// is built, by every reader, with a message that names the place and the limit.
TEST(ParseJsonStrict, RefusesValuesNestedMoreThan64Deep) {
  const auto arrays = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  const auto in_statement = [&](std::size_t depth) {
    return edited_text(R"({"metadata":)", R"({"x":)" + arrays(depth) + R"(,"metadata":)");
  };
  // The accepted edges: 64 nested arrays, 64 nested objects, a statement whose outer object plus
  // 63 arrays makes 64, and a span list whose array and object plus 62 arrays make 64.
  ASSERT_TRUE(parse_json_strict(arrays(64)));
  ASSERT_TRUE(parse_json_strict(repeated(R"({"k":)", 64) + "1" + std::string(64, '}')));
  ASSERT_TRUE(read_statement(in_statement(63)));
  ASSERT_TRUE(read_page_spans(R"([{"page":1,"x":1,"y":2,"width":1,"height":1,"text":"a","extra":)" +
                              arrays(62) + "}]"));

  const std::string too_deep = ": values nested more than 64 deep";
  struct Case {
    std::string name;
    std::function<std::string(std::string_view)> read;  // the message, or "" when it was read
    std::string text;
    std::string message;
  };
  const auto strictly = [](std::string_view text) {
    const Result<nlohmann::json> parsed = parse_json_strict(text);
    return parsed ? std::string() : parsed.error();
  };
  const auto statement = [](std::string_view text) {
    const Result<StatementResult> read = read_statement(text);
    return read ? std::string() : read.error();
  };
  const auto statements = [](std::string_view text) {
    const Result<std::vector<StatementResult>> read = read_statements(text);
    return read ? std::string() : read.error();
  };
  const auto spans = [](std::string_view text) {
    const Result<std::vector<PageSpan>> read = read_page_spans(text);
    return read ? std::string() : read.error();
  };
  const Case cases[] = {
      {"arrays", strictly, arrays(65), repeated("[0]", 64) + too_deep},
      {"a megabyte of [", strictly, std::string(std::size_t{1} << 20, '['),
       repeated("[0]", 64) + too_deep},
      {"objects", strictly, repeated(R"({"k":)", 65) + "1" + std::string(65, '}'),
       "k" + repeated(".k", 63) + too_deep},
      {"statement", statement, in_statement(64), "x" + repeated("[0]", 63) + too_deep},
      {"statements to merge", statements, "[" + in_statement(63) + "]",
       "[0].x" + repeated("[0]", 62) + too_deep},
      {"spans", spans, arrays(65), repeated("[0]", 64) + too_deep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.read(c.text), c.message);
  }
}

}  // namespace
}  // namespace tallyvale
