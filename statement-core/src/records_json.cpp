/*
 * Reads statement records out of JSON and writes them back into it, with errors that name the path
 * of the bad value, such as "transactions[3].amountCents". The readers are built on ObjectReader
 * and read_array, and they throw ReadError, which read_guarded or parse_json_strict turns into a
 * Failure. Text is parsed by StrictDomBuilder, which refuses duplicate keys and nesting deeper
 * than kMaxJsonDepth. Each record can be written two ways, as an OrderedJson tree through to_json
 * or streamed through write_to on a JsonWriter, and the two emit the same keys in the same order.
 * The read_* entry points first try a direct reader and fall back to a strict parse followed by
 * the tree reader.
 */
#include "tallyvale/records_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "tallyvale/json_writer.h"
#include "tallyvale/records_json_reader.h"

namespace tallyvale {

namespace {

using Json = nlohmann::json;

// Carries a reader's message out of nested reads; caught before any entry point returns.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Joins with a dot unless the parent is empty: ("metadata", "fileName") → "metadata.fileName" and
// ("", "metadata") → "metadata".
std::string member_path(std::string_view parent, std::string_view key) {
  std::string path(parent);
  if (!path.empty()) path += '.';
  path += key;
  return path;
}

// ("transactions", 3) → "transactions[3]".
std::string element_path(std::string_view parent, std::size_t index) {
  return std::string(parent) + '[' + std::to_string(index) + ']';
}

// An empty path is the root and reads as "document", e.g. "document: expected an object, found
// array".
[[noreturn]] void fail(std::string_view path, std::string_view problem) {
  std::string message(path.empty() ? "document" : path);
  message += ": ";
  message += problem;
  throw ReadError(message);
}

// found.type_name() gives nlohmann's name for the kind of value, e.g. "page: expected an integer,
// found string".
[[noreturn]] void fail_type(std::string_view path, std::string_view expected, const Json& found) {
  fail(path, "expected " + std::string(expected) + ", found " + found.type_name());
}

constexpr std::string_view kTooDeep = "values nested more than 64 deep";
// The message spells out the number, so a change to kMaxJsonDepth must also change kTooDeep; this
// assert stops the build until it does.
static_assert(kMaxJsonDepth == 64, "the message names the limit");

// nlohmann keeps non-negative integers as unsigned and negative ones as signed, so each branch
// checks the range for its own kind; floats such as 3.0 fail is_number_integer. For example, with
// Int = uint32_t, -1 fails fits_low and 5000000000 fails the unsigned bound; with Int = int64_t,
// 2^63 fails.
template <class Int>
Int read_integer(const Json& value, std::string_view path) {
  if (!value.is_number_integer()) fail_type(path, "an integer", value);
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) return static_cast<Int>(u);
  } else {
    const auto i = value.get<int64_t>();
    const bool fits_low = std::numeric_limits<Int>::is_signed
                              ? i >= static_cast<int64_t>(std::numeric_limits<Int>::min())
                              : i >= 0;
    // A negative value is below any maximum. Comparing as uint64_t keeps the test correct when Int
    // is uint64_t and avoids mixing signed with unsigned.
    const bool fits_high =
        i < 0 || static_cast<uint64_t>(i) <= static_cast<uint64_t>(std::numeric_limits<Int>::max());
    if (fits_low && fits_high) return static_cast<Int>(i);
  }
  fail(path, "integer out of range");
}

// One JSON object being read, with the path used in messages.
class ObjectReader {
 public:
  // Keeps a reference to value, so the Json must outlive the reader. A non-object fails here, so
  // every later find works on an object.
  ObjectReader(const Json& value, std::string path) : value_(value), path_(std::move(path)) {
    if (!value.is_object()) fail_type(path_, "an object", value);
  }

  std::string path(std::string_view key) const { return member_path(path_, key); }

  // A key that is present but null is returned, and the caller's type check then fails with "found
  // null".
  const Json& required(std::string_view key) const {
    const auto it = value_.find(key);
    if (it == value_.end()) fail(path(key), "required key is missing");
    return *it;
  }

  // Missing and null both read as absent.
  const Json* optional(std::string_view key) const {
    const auto it = value_.find(key);
    return (it == value_.end() || it->is_null()) ? nullptr : &*it;
  }

  std::string string(std::string_view key) const { return as_string(required(key), key); }

  std::optional<std::string> optional_string(std::string_view key) const {
    const Json* v = optional(key);
    return v ? std::optional(as_string(*v, key)) : std::nullopt;
  }

  template <class Int>
  Int integer(std::string_view key) const {
    return read_integer<Int>(required(key), path(key));
  }

  template <class Int>
  std::optional<Int> optional_integer(std::string_view key) const {
    const Json* v = optional(key);
    return v ? std::optional(read_integer<Int>(*v, path(key))) : std::nullopt;
  }

  // Integers pass is_number too and are converted to double.
  double number(std::string_view key) const {
    const Json& v = required(key);
    if (!v.is_number()) fail_type(path(key), "a number", v);
    return v.get<double>();
  }

  // Takes the value directly for members the caller has already found, as with "edited".
  bool boolean(const Json& v, std::string_view key) const {
    if (!v.is_boolean()) fail_type(path(key), "a boolean", v);
    return v.get<bool>();
  }

  bool boolean(std::string_view key) const { return boolean(required(key), key); }

  const Json& array(std::string_view key) const {
    const Json& v = required(key);
    if (!v.is_array()) fail_type(path(key), "an array", v);
    return v;
  }

 private:
  std::string as_string(const Json& v, std::string_view key) const {
    if (!v.is_string()) fail_type(path(key), "a string", v);
    return v.get<std::string>();
  }

  const Json& value_;
  std::string path_;
};

// Each element is read with its own indexed path and the first bad element throws, so a failure
// names one element, e.g. "transactions[12].page".
template <class T, class ReadOne>
std::vector<T> read_array(const Json& value, const std::string& path, ReadOne read_one) {
  if (!value.is_array()) fail_type(path, "an array", value);
  std::vector<T> items;
  items.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    items.push_back(read_one(value[i], element_path(path, i)));
  }
  return items;
}

// Braced initializers are evaluated left to right, so when several members are bad the first one
// in field order is reported.
PageSpan read_span(const Json& value, const std::string& path) {
  const ObjectReader in(value, path);
  return PageSpan{
      .page = in.integer<uint32_t>("page"),
      .x = in.number("x"),
      .y = in.number("y"),
      .width = in.number("width"),
      .height = in.number("height"),
      .text = in.string("text"),
  };
}

// The edges arrive as [x0, y0, x1, y1], the order the writers emit, and each is rounded by
// box_edge, so a box read back matches one written.
SourceBox read_box(const Json& value, const std::string& path) {
  if (!value.is_array()) fail_type(path, "an array of four numbers", value);
  if (value.size() != 4) fail(path, "expected an array of four numbers");
  double edges[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    if (!value[i].is_number()) fail_type(element_path(path, i), "a number", value[i]);
    edges[i] = box_edge(value[i].get<double>());
  }
  return SourceBox{edges[0], edges[1], edges[2], edges[3]};
}

PrintedSource read_printed_source(const Json& value, const std::string& path) {
  const ObjectReader in(value, path);
  return PrintedSource{
      .page = in.integer<uint32_t>("page"),
      .line = read_box(in.required("line"), in.path("line")),
      .amount = read_box(in.required("amount"), in.path("amount")),
  };
}

// A derived balance names how it was derived; a printed one is a PrintedSource.
BalanceSource read_balance_source(const Json& value, const std::string& path) {
  // A string "derived" selects a derived balance whose "from" figures are optional. Without it,
  // the object itself is read as a PrintedSource, because the writers put the printed members
  // inline. "file" is read in both cases.
  const ObjectReader in(value, path);
  BalanceSource source;
  if (const std::optional<std::string> derived = in.optional_string("derived")) {
    source.derived = *derived;
    if (const Json* from = in.optional("from")) {
      source.from = read_array<PrintedSource>(*from, in.path("from"), read_printed_source);
    }
  } else {
    source.printed = read_printed_source(value, path);
  }
  source.file = in.optional_string("file");
  return source;
}

PrintedTotal read_printed_total(const Json& value, const std::string& path) {
  const ObjectReader in(value, path);
  PrintedTotal total;
  // The kind must be one of the three ids that printed_total_kind_id writes.
  const std::string kind = in.string("kind");
  const auto parsed_kind = printed_total_kind_from_id(kind);
  if (!parsed_kind) {
    fail(in.path("kind"),
         "unknown printed total '" + kind + "', expected \"credits\", \"debits\" or \"count\"");
  }
  total.kind = *parsed_kind;
  total.value = in.integer<int64_t>("value");
  total.label = in.string("label");
  total.source = read_printed_source(in.required("source"), in.path("source"));
  return total;
}

// Both members are required, and an empty printedTotals array is accepted.
ReadingEvidence read_evidence(const Json& value, const std::string& path) {
  const ObjectReader in(value, path);
  ReadingEvidence evidence;
  evidence.table_found = in.boolean("tableFound");
  evidence.printed_totals = read_array<PrintedTotal>(in.array("printedTotals"),
                                                     in.path("printedTotals"), read_printed_total);
  return evidence;
}

// Every member is required except the ones read with optional_*, which treat null the same as
// missing.
Transaction read_transaction(const Json& value, const std::string& path) {
  const ObjectReader in(value, path);
  Transaction tx;
  tx.id = in.string("id");
  tx.page = in.integer<uint32_t>("page");
  tx.line_index = in.integer<uint32_t>("lineIndex");
  tx.date = in.string("date");
  tx.raw_date = in.string("rawDate");
  tx.payee = in.string("payee");
  tx.description = in.string("description");
  tx.section = in.string("section");
  tx.check_number = in.optional_string("checkNumber");
  tx.reference = in.optional_string("reference");
  tx.amount_cents = in.integer<int64_t>("amountCents");
  const std::string direction = in.string("direction");
  const auto parsed_direction = direction_from_id(direction);
  if (!parsed_direction) fail(in.path("direction"), "unknown direction '" + direction + "'");
  tx.direction = *parsed_direction;
  tx.running_balance_cents = in.optional_integer<int64_t>("runningBalanceCents");
  tx.fitid = in.string("fitid");
  tx.source_file = in.optional_string("sourceFile");
  // Older statements predate manual edits: a missing key means not edited.
  const auto edited = value.find("edited");
  // Unlike the optional members, a present null is not treated as missing: boolean() rejects it
  // with "expected a boolean, found null".
  tx.edited = edited != value.end() && in.boolean(*edited, "edited");
  if (const Json* source = in.optional("source")) {
    tx.source = read_printed_source(*source, in.path("source"));
  }
  return tx;
}

// The readers take the members in writer order, and the first bad member ends the read. When
// statementType is absent, m keeps its default statement_type, and the writers leave the key out
// only for kBankAccount.
StatementMetadata read_metadata(const Json& value, const std::string& path) {
  const ObjectReader in(value, path);
  StatementMetadata m;
  m.file_name = in.string("fileName");
  const std::string profile = in.string("bankProfile");
  const auto parsed_profile = profile_from_id(profile);
  if (!parsed_profile) fail(in.path("bankProfile"), "unknown bank profile '" + profile + "'");
  m.bank_profile = *parsed_profile;
  m.bank_name = in.string("bankName");
  m.account_label = in.string("accountLabel");
  m.account_last4 = in.string("accountLast4");
  m.currency = in.string("currency");
  // Absent on every bank statement written before cards were read, and on bank statements since.
  if (const std::optional<std::string> type = in.optional_string("statementType")) {
    const auto parsed_type = statement_type_from_id(*type);
    if (!parsed_type) {
      fail(in.path("statementType"),
           "unknown statement type '" + *type + "', expected \"bank\" or \"card\"");
    }
    m.statement_type = *parsed_type;
  }
  m.period_start = in.optional_string("periodStart");
  m.period_end = in.optional_string("periodEnd");
  m.beginning_balance_cents = in.optional_integer<int64_t>("beginningBalanceCents");
  m.ending_balance_cents = in.optional_integer<int64_t>("endingBalanceCents");
  m.page_count = in.integer<uint32_t>("pageCount");
  m.filtered_noise_lines = in.integer<uint32_t>("filteredNoiseLines");
  if (const Json* source = in.optional("beginningBalanceSource")) {
    m.beginning_balance_source = read_balance_source(*source, in.path("beginningBalanceSource"));
  }
  if (const Json* source = in.optional("endingBalanceSource")) {
    m.ending_balance_source = read_balance_source(*source, in.path("endingBalanceSource"));
  }
  if (const Json* evidence = in.optional("evidence")) {
    m.evidence = read_evidence(*evidence, in.path("evidence"));
  }
  return m;
}

// Each member is required, and rowIndex is read as uint64_t, so a negative index fails the range
// check.
RowDiscrepancy read_row_discrepancy(const Json& value, const std::string& path) {
  const ObjectReader in(value, path);
  return RowDiscrepancy{
      .transaction_id = in.string("transactionId"),
      .row_index = in.integer<uint64_t>("rowIndex"),
      .page = in.integer<uint32_t>("page"),
      .line_index = in.integer<uint32_t>("lineIndex"),
      .expected_balance_cents = in.integer<int64_t>("expectedBalanceCents"),
      .actual_balance_cents = in.integer<int64_t>("actualBalanceCents"),
      .delta_cents = in.integer<int64_t>("deltaCents"),
      .message = in.string("message"),
  };
}

// Takes the stored figures and statusMessage as they are; none of them is checked against the
// transactions.
ReconciliationSummary read_summary(const Json& value, const std::string& path) {
  const ObjectReader in(value, path);
  ReconciliationSummary s;
  s.beginning_balance_cents = in.integer<int64_t>("beginningBalanceCents");
  s.total_credits_cents = in.integer<int64_t>("totalCreditsCents");
  s.total_debits_cents = in.integer<int64_t>("totalDebitsCents");
  s.net_change_cents = in.integer<int64_t>("netChangeCents");
  s.computed_ending_balance_cents = in.integer<int64_t>("computedEndingBalanceCents");
  s.statement_ending_balance_cents = in.integer<int64_t>("statementEndingBalanceCents");
  s.discrepancy_cents = in.integer<int64_t>("discrepancyCents");
  s.has_statement_balances = in.boolean("hasStatementBalances");
  s.has_running_balance = in.boolean("hasRunningBalance");
  s.reconciled = in.boolean("reconciled");
  s.discrepancy_rows = read_array<RowDiscrepancy>(in.required("discrepancyRows"),
                                                  in.path("discrepancyRows"), read_row_discrepancy);
  s.status_message = in.string("statusMessage");
  return s;
}

// Reads metadata, then transactions, then reconciliation, then warnings. All four are required,
// and each warning must be a string.
StatementResult read_statement_value(const Json& value, const std::string& path) {
  const ObjectReader in(value, path);
  StatementResult statement;
  statement.metadata = read_metadata(in.required("metadata"), in.path("metadata"));
  statement.transactions = read_array<Transaction>(in.required("transactions"),
                                                   in.path("transactions"), read_transaction);
  statement.reconciliation = read_summary(in.required("reconciliation"), in.path("reconciliation"));
  statement.warnings = read_array<std::string>(in.required("warnings"), in.path("warnings"),
                                               [](const Json& v, const std::string& p) {
                                                 if (!v.is_string()) fail_type(p, "a string", v);
                                                 return v.get<std::string>();
                                               });
  return statement;
}

// Starts at an empty path, so a failure at the root is reported as "document: …". A ReadError
// thrown at any depth comes back as a Failure carrying its message.
template <class T, class Read>
Result<T> read_guarded(const Json& value, Read read) {
  try {
    return read(value, std::string());
  } catch (const ReadError& e) {
    return Failure{e.what()};
  }
}

// Builds the document as Json::parse does and rejects a key that occurs twice in one object,
// naming its path. nlohmann's callback parser could do the check too, but it rescans the
// enclosing array after every object it closes, which makes long arrays quadratic.
class StrictDomBuilder {
 public:
  // dom_ builds the value into result; this class only tracks open frames to detect duplicate keys
  // and depth and to form paths.
  explicit StrictDomBuilder(Json& result) : dom_(result) {}

  // Each scalar first counts as the next element of an enclosing array, so a later error path
  // points at the right index.
  bool null() { return next_element().null(); }
  bool boolean(bool value) { return next_element().boolean(value); }
  bool number_integer(Json::number_integer_t value) { return next_element().number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) {
    return next_element().number_unsigned(value);
  }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return next_element().number_float(value, text);
  }
  bool string(Json::string_t& value) { return next_element().string(value); }
  bool binary(Json::binary_t& value) { return next_element().binary(value); }

  // element_starts runs before open_frame so the new object takes its index in the parent array,
  // and open_frame's depth check runs before dom_ allocates anything.
  bool start_object(std::size_t size) {
    element_starts();
    open_frame(true);
    return dom_.start_object(size);
  }
  // The key is recorded before the failure so current_path ends at the duplicate itself:
  // {"m":{"x":1,"x":2}} fails with "m.x: duplicate key".
  bool key(Json::string_t& key) {
    Frame& frame = frames_[depth_ - 1];
    const bool duplicate = frame.has_key(key);
    frame.add_key(key);
    if (duplicate) fail(current_path(), "duplicate key");
    return dom_.key(key);
  }
  // Only the depth drops; the frame's vectors are kept for the next object or array at that depth.
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) {
    element_starts();
    open_frame(false);
    return dom_.start_array(size);
  }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);  // throws the parser's exception
  }

 private:
  // One open object or array. Frames are reused from one object to the next, and short keys
  // fit in the strings themselves, so reading a long array of records allocates little.
  struct Frame {
    // An object with up to 32 keys is checked by linear search. When the 33rd key is added, all 33
    // are copied into many_keys and every later key is inserted there too, so has_key switches to
    // the set exactly when keys.size() exceeds 32.
    static constexpr std::size_t kLinearKeys = 32;  // beyond this many keys, a hash set

    bool is_object = false;
    // current_path reads keys.back() as the member being built.
    std::vector<std::string> keys;  // in order; the last is the current one
    std::unordered_set<std::string> many_keys;
    // For an array, the number of elements begun so far, so the current element's index is
    // next_index − 1.
    std::size_t next_index = 0;

    bool has_key(const std::string& key) const {
      if (keys.size() <= kLinearKeys) return std::find(keys.begin(), keys.end(), key) != keys.end();
      return many_keys.count(key) > 0;
    }
    void add_key(const std::string& key) {
      keys.push_back(key);
      if (keys.size() == kLinearKeys + 1) many_keys.insert(keys.begin(), keys.end());
      if (keys.size() > kLinearKeys + 1) many_keys.insert(key);
    }
  };

  // Checked before the value is built: a megabyte of "[" would otherwise become a million
  // nested arrays, each a heap allocation.
  void open_frame(bool is_object) {
    // Fails when a 65th container would open. The path it reports is the position of that
    // container inside its parent. frames_ grows only beyond its deepest use so far, and a reused
    // frame is reset here.
    if (depth_ == kMaxJsonDepth) fail(current_path(), kTooDeep);
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.is_object = is_object;
    frame.keys.clear();
    frame.many_keys.clear();
    frame.next_index = 0;
  }

  // Only arrays count elements; inside an object, the key callback sets the position.
  void element_starts() {
    if (depth_ > 0 && !frames_[depth_ - 1].is_object) ++frames_[depth_ - 1].next_index;
  }

  // Counts a scalar value as the next element of an enclosing array, then builds it.
  nlohmann::detail::json_sax_dom_parser<Json>& next_element() {
    element_starts();
    return dom_;
  }

  // Walks the open frames from the root. For frames {object at "transactions"}, {array with
  // next_index 4}, {object at "payee"}, it builds "transactions[3].payee".
  std::string current_path() const {
    std::string path;
    for (std::size_t i = 0; i < depth_; ++i) {
      const Frame& frame = frames_[i];
      path = frame.is_object ? member_path(path, frame.keys.back())
                             : element_path(path, frame.next_index - 1);
    }
    return path;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;  // frames_[0, depth_) are open
};

// nlohmann prefixes its messages with "[json.exception.parse_error.101] "; people need the rest.
std::string without_exception_tag(std::string_view what) {
  if (!what.empty() && what.front() == '[') {
    const std::size_t close = what.find("] ");
    if (close != std::string_view::npos) what.remove_prefix(close + 2);
  }
  return std::string(what);
}

// A parse failure is returned as it is; otherwise the parsed tree goes to the tree reader.
template <class T>
Result<T> parse_then(std::string_view text, Result<T> (*read)(const Json&)) {
  Result<Json> parsed = parse_json_strict(text);
  if (!parsed) return Failure{parsed.error()};
  return read(parsed.value());
}

}  // namespace

// Writes the same six keys that read_span requires.
OrderedJson to_json(const PageSpan& span) {
  return OrderedJson{{"page", span.page},   {"x", span.x},           {"y", span.y},
                     {"width", span.width}, {"height", span.height}, {"text", span.text}};
}

// Rounds to hundredths, e.g. 72.004 → 72.0. NaN, infinities and a rounded zero all become 0.0, so
// -0.001 is written as 0 and not as -0.
double box_edge(double value) {
  const double rounded = std::round(value * 100) / 100;
  return std::isfinite(rounded) && rounded != 0 ? rounded : 0.0;
}

// Writes the edge order [x0, y0, x1, y1] that read_box expects.
OrderedJson to_json(const SourceBox& box) {
  return OrderedJson::array(
      {box_edge(box.x0), box_edge(box.y0), box_edge(box.x1), box_edge(box.y1)});
}

OrderedJson to_json(const PrintedSource& source) {
  return OrderedJson{
      {"page", source.page}, {"line", to_json(source.line)}, {"amount", to_json(source.amount)}};
}

// A printed source writes its members inline and a derived one writes "derived" and "from", with
// an empty from array when there are no figures; "file" always comes last. read_balance_source
// tells the two apart by "derived".
OrderedJson to_json(const BalanceSource& source) {
  OrderedJson out;
  if (source.printed) {
    out = to_json(*source.printed);
  } else {
    OrderedJson from = OrderedJson::array();
    for (const PrintedSource& figure : source.from)
      from.push_back(to_json(figure));
    out = OrderedJson{{"derived", source.derived}, {"from", std::move(from)}};
  }
  if (source.file) out["file"] = *source.file;
  return out;
}

OrderedJson to_json(const ReadingEvidence& evidence) {
  OrderedJson totals = OrderedJson::array();
  for (const PrintedTotal& total : evidence.printed_totals) {
    totals.push_back(OrderedJson{{"kind", printed_total_kind_id(total.kind)},
                                 {"value", total.value},
                                 {"label", total.label},
                                 {"source", to_json(total.source)}});
  }
  return OrderedJson{{"tableFound", evidence.table_found}, {"printedTotals", std::move(totals)}};
}

// Writes the same rounded edges in the same order as to_json(SourceBox).
void write_to(JsonWriter& out, const SourceBox& box) {
  out.begin_array();
  for (double edge : {box.x0, box.y0, box.x1, box.y1})
    out.number(box_edge(edge));
  out.end_array();
}

namespace {

// Kept apart from the braces so write_to(BalanceSource) can put a printed source's members
// straight into its own object.
void write_members(JsonWriter& out, const PrintedSource& source) {
  out.key("page");
  out.integer(source.page);
  out.key("line");
  write_to(out, source.line);
  out.key("amount");
  write_to(out, source.amount);
}

}  // namespace

void write_to(JsonWriter& out, const PrintedSource& source) {
  out.begin_object();
  write_members(out, source);
  out.end_object();
}

// Streams the same shape as to_json(BalanceSource): printed members inline, or derived and from,
// then file.
void write_to(JsonWriter& out, const BalanceSource& source) {
  out.begin_object();
  if (source.printed) {
    write_members(out, *source.printed);
  } else {
    out.key("derived");
    out.string(source.derived);
    out.key("from");
    write_array(out, source.from);
  }
  if (source.file) {
    out.key("file");
    out.string(*source.file);
  }
  out.end_object();
}

// Writes tableFound and then each total with kind, value, label and source, matching the shape
// read_evidence and read_printed_total expect.
void write_to(JsonWriter& out, const ReadingEvidence& evidence) {
  out.begin_object();
  out.key("tableFound");
  out.boolean(evidence.table_found);
  out.key("printedTotals");
  out.begin_array();
  for (const PrintedTotal& total : evidence.printed_totals) {
    out.begin_object();
    out.key("kind");
    out.string(printed_total_kind_id(total.kind));
    out.key("value");
    out.integer(total.value);
    out.key("label");
    out.string(total.label);
    out.key("source");
    write_to(out, total.source);
    out.end_object();
  }
  out.end_array();
  out.end_object();
}

// Optional members are written as null, so their keys are always present. edited is always
// written, while source appears only when set.
OrderedJson to_json(const Transaction& tx) {
  OrderedJson out = OrderedJson::object();
  out["id"] = tx.id;
  out["page"] = tx.page;
  out["lineIndex"] = tx.line_index;
  out["date"] = tx.date;
  out["rawDate"] = tx.raw_date;
  out["payee"] = tx.payee;
  out["description"] = tx.description;
  out["section"] = tx.section;
  out["checkNumber"] = or_null(tx.check_number);
  out["reference"] = or_null(tx.reference);
  out["amountCents"] = tx.amount_cents;
  out["direction"] = direction_id(tx.direction);
  out["runningBalanceCents"] = or_null(tx.running_balance_cents);
  out["fitid"] = tx.fitid;
  out["sourceFile"] = or_null(tx.source_file);
  out["edited"] = tx.edited;
  // Only a row read from a PDF says where it was printed; other statements keep their bytes.
  if (tx.source) out["source"] = to_json(*tx.source);
  return out;
}

// Streams the same keys in the same order as to_json(Transaction), using the *_or_null calls for
// the optional members.
void write_to(JsonWriter& out, const Transaction& tx) {
  out.begin_object();
  out.key("id");
  out.string(tx.id);
  out.key("page");
  out.integer(tx.page);
  out.key("lineIndex");
  out.integer(tx.line_index);
  out.key("date");
  out.string(tx.date);
  out.key("rawDate");
  out.string(tx.raw_date);
  out.key("payee");
  out.string(tx.payee);
  out.key("description");
  out.string(tx.description);
  out.key("section");
  out.string(tx.section);
  out.key("checkNumber");
  out.string_or_null(tx.check_number);
  out.key("reference");
  out.string_or_null(tx.reference);
  out.key("amountCents");
  out.integer(tx.amount_cents);
  out.key("direction");
  out.string(direction_id(tx.direction));
  out.key("runningBalanceCents");
  out.integer_or_null(tx.running_balance_cents);
  out.key("fitid");
  out.string(tx.fitid);
  out.key("sourceFile");
  out.string_or_null(tx.source_file);
  out.key("edited");
  out.boolean(tx.edited);
  if (tx.source) {
    out.key("source");
    write_to(out, *tx.source);
  }
  out.end_object();
}

// Optional scalars are written as null, while the balance sources and evidence are left out
// entirely when unset; read_metadata accepts both.
OrderedJson to_json(const StatementMetadata& m) {
  OrderedJson out = OrderedJson::object();
  out["fileName"] = m.file_name;
  out["bankProfile"] = profile_id(m.bank_profile);
  out["bankName"] = m.bank_name;
  out["accountLabel"] = m.account_label;
  out["accountLast4"] = m.account_last4;
  out["currency"] = m.currency;
  // Only a card says what it is, so a bank statement's JSON keeps the bytes it always had.
  if (m.statement_type != StatementType::kBankAccount) {
    out["statementType"] = statement_type_id(m.statement_type);
  }
  out["periodStart"] = or_null(m.period_start);
  out["periodEnd"] = or_null(m.period_end);
  out["beginningBalanceCents"] = or_null(m.beginning_balance_cents);
  out["endingBalanceCents"] = or_null(m.ending_balance_cents);
  out["pageCount"] = m.page_count;
  out["filteredNoiseLines"] = m.filtered_noise_lines;
  if (m.beginning_balance_source) {
    out["beginningBalanceSource"] = to_json(*m.beginning_balance_source);
  }
  if (m.ending_balance_source) out["endingBalanceSource"] = to_json(*m.ending_balance_source);
  if (m.evidence) out["evidence"] = to_json(*m.evidence);
  return out;
}

// Streams the same keys as to_json(StatementMetadata), including the omission of statementType for
// kBankAccount.
void write_to(JsonWriter& out, const StatementMetadata& m) {
  out.begin_object();
  out.key("fileName");
  out.string(m.file_name);
  out.key("bankProfile");
  out.string(profile_id(m.bank_profile));
  out.key("bankName");
  out.string(m.bank_name);
  out.key("accountLabel");
  out.string(m.account_label);
  out.key("accountLast4");
  out.string(m.account_last4);
  out.key("currency");
  out.string(m.currency);
  if (m.statement_type != StatementType::kBankAccount) {
    out.key("statementType");
    out.string(statement_type_id(m.statement_type));
  }
  out.key("periodStart");
  out.string_or_null(m.period_start);
  out.key("periodEnd");
  out.string_or_null(m.period_end);
  out.key("beginningBalanceCents");
  out.integer_or_null(m.beginning_balance_cents);
  out.key("endingBalanceCents");
  out.integer_or_null(m.ending_balance_cents);
  out.key("pageCount");
  out.integer(m.page_count);
  out.key("filteredNoiseLines");
  out.integer(m.filtered_noise_lines);
  if (m.beginning_balance_source) {
    out.key("beginningBalanceSource");
    write_to(out, *m.beginning_balance_source);
  }
  if (m.ending_balance_source) {
    out.key("endingBalanceSource");
    write_to(out, *m.ending_balance_source);
  }
  if (m.evidence) {
    out.key("evidence");
    write_to(out, *m.evidence);
  }
  out.end_object();
}

// Written with the same keys in the same order as write_to(RowDiscrepancy) and read back by
// read_row_discrepancy.
OrderedJson to_json(const RowDiscrepancy& row) {
  OrderedJson out = OrderedJson::object();
  out["transactionId"] = row.transaction_id;
  out["rowIndex"] = row.row_index;
  out["page"] = row.page;
  out["lineIndex"] = row.line_index;
  out["expectedBalanceCents"] = row.expected_balance_cents;
  out["actualBalanceCents"] = row.actual_balance_cents;
  out["deltaCents"] = row.delta_cents;
  out["message"] = row.message;
  return out;
}

void write_to(JsonWriter& out, const RowDiscrepancy& row) {
  out.begin_object();
  out.key("transactionId");
  out.string(row.transaction_id);
  out.key("rowIndex");
  out.integer(row.row_index);
  out.key("page");
  out.integer(row.page);
  out.key("lineIndex");
  out.integer(row.line_index);
  out.key("expectedBalanceCents");
  out.integer(row.expected_balance_cents);
  out.key("actualBalanceCents");
  out.integer(row.actual_balance_cents);
  out.key("deltaCents");
  out.integer(row.delta_cents);
  out.key("message");
  out.string(row.message);
  out.end_object();
}

// Writes every figure of the summary as it stands; read_summary takes them back without
// recomputing them.
OrderedJson to_json(const ReconciliationSummary& s) {
  OrderedJson out = OrderedJson::object();
  out["beginningBalanceCents"] = s.beginning_balance_cents;
  out["totalCreditsCents"] = s.total_credits_cents;
  out["totalDebitsCents"] = s.total_debits_cents;
  out["netChangeCents"] = s.net_change_cents;
  out["computedEndingBalanceCents"] = s.computed_ending_balance_cents;
  out["statementEndingBalanceCents"] = s.statement_ending_balance_cents;
  out["discrepancyCents"] = s.discrepancy_cents;
  out["hasStatementBalances"] = s.has_statement_balances;
  out["hasRunningBalance"] = s.has_running_balance;
  out["reconciled"] = s.reconciled;
  out["discrepancyRows"] = array_of(s.discrepancy_rows);
  out["statusMessage"] = s.status_message;
  return out;
}

void write_to(JsonWriter& out, const ReconciliationSummary& s) {
  out.begin_object();
  out.key("beginningBalanceCents");
  out.integer(s.beginning_balance_cents);
  out.key("totalCreditsCents");
  out.integer(s.total_credits_cents);
  out.key("totalDebitsCents");
  out.integer(s.total_debits_cents);
  out.key("netChangeCents");
  out.integer(s.net_change_cents);
  out.key("computedEndingBalanceCents");
  out.integer(s.computed_ending_balance_cents);
  out.key("statementEndingBalanceCents");
  out.integer(s.statement_ending_balance_cents);
  out.key("discrepancyCents");
  out.integer(s.discrepancy_cents);
  out.key("hasStatementBalances");
  out.boolean(s.has_statement_balances);
  out.key("hasRunningBalance");
  out.boolean(s.has_running_balance);
  out.key("reconciled");
  out.boolean(s.reconciled);
  out.key("discrepancyRows");
  write_array(out, s.discrepancy_rows);
  out.key("statusMessage");
  out.string(s.status_message);
  out.end_object();
}

OrderedJson to_json(const StatementResult& statement) {
  OrderedJson out = OrderedJson::object();
  out["metadata"] = to_json(statement.metadata);
  out["transactions"] = array_of(statement.transactions);
  out["reconciliation"] = to_json(statement.reconciliation);
  out["warnings"] = statement.warnings;
  return out;
}

// Streams directly into the caller's string, with no OrderedJson tree in between.
void write_to(JsonWriter& out, const StatementResult& statement) {
  out.begin_object();
  out.key("metadata");
  write_to(out, statement.metadata);
  out.key("transactions");
  write_array(out, statement.transactions);
  out.key("reconciliation");
  write_to(out, statement.reconciliation);
  out.key("warnings");
  out.strings(statement.warnings);
  out.end_object();
}

std::string write_json(const StatementResult& statement, JsonStyle style) {
  // A row takes about 350 bytes compact and 490 pretty: a little more spares the regrowths.
  std::string text;
  // For example, 1000 rows in pretty style reserve 1024 + 560000 bytes.
  text.reserve(1024 + statement.transactions.size() * (style == JsonStyle::kPretty ? 560 : 400));
  JsonWriter out(text, style);
  write_to(out, statement);
  return text;
}

// Indent −1 gives compact output. ensure_ascii is false, so non-ASCII text stays as UTF-8, and
// error_handler_t::replace puts U+FFFD in place of invalid UTF-8 where dump would otherwise throw.
std::string write_json(const OrderedJson& value, JsonStyle style) {
  const int indent = style == JsonStyle::kPretty ? 2 : -1;
  return value.dump(indent, ' ', false, OrderedJson::error_handler_t::replace);
}

// sax_parse is strict by default, so text left over after the value is a parse error.
// Duplicate-key and depth failures arrive as ReadError with their path, and syntax errors as
// nlohmann exceptions with their tag removed.
Result<Json> parse_json_strict(std::string_view text) {
  try {
    Json result;
    StrictDomBuilder builder(result);
    Json::sax_parse(text.begin(), text.end(), &builder);
    return result;
  } catch (const ReadError& e) {
    return Failure{e.what()};
  } catch (const Json::exception& e) {
    return Failure{without_exception_tag(e.what())};
  }
}

// All three tree readers start from the root path; these take an already parsed Json, while
// read_page_spans and its siblings take text.
Result<std::vector<PageSpan>> page_spans_from_json(const Json& value) {
  return read_guarded<std::vector<PageSpan>>(value, [](const Json& v, const std::string& path) {
    return read_array<PageSpan>(v, path, read_span);
  });
}

Result<StatementResult> statement_from_json(const Json& value) {
  return read_guarded<StatementResult>(value, read_statement_value);
}

Result<std::vector<StatementResult>> statements_from_json(const Json& value) {
  return read_guarded<std::vector<StatementResult>>(
      value, [](const Json& v, const std::string& path) {
        return read_array<StatementResult>(v, path, read_statement_value);
      });
}

// The direct reader's result is used when it holds a value. Otherwise the text goes through the
// strict parse and the tree reader, which also produce the failure message.
Result<std::vector<PageSpan>> read_page_spans(std::string_view text) {
  if (auto spans = read_page_spans_direct(text)) return std::move(*spans);
  return parse_then(text, page_spans_from_json);
}

// Takes the direct reader's statement when it yields one and otherwise parses strictly and reads
// the tree, so any failure message comes from that second path.
Result<StatementResult> read_statement(std::string_view text) {
  if (auto statement = read_statement_direct(text)) return std::move(*statement);
  return parse_then(text, statement_from_json);
}

// A top-level array of statements, read directly when the direct reader yields one, else parsed
// strictly and read element by element.
Result<std::vector<StatementResult>> read_statements(std::string_view text) {
  if (auto statements = read_statements_direct(text)) return std::move(*statements);
  return parse_then(text, statements_from_json);
}

}  // namespace tallyvale
