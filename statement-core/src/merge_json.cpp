/*
 * Serialises continuity checks, duplicate hints and a whole merge result to JSON in two ways:
 * to_json builds an OrderedJson tree, while write_to streams the same fields straight into a
 * JsonWriter. The two paths use the same camelCase keys in the same order, so a field added to one
 * must be added to the other or the outputs drift apart. write_json is the streaming entry point
 * that returns finished text.
 */
#include "tallyvale/merge_json.h"

#include "tallyvale/json_writer.h"

namespace tallyvale {

// A missing balance arrives here as 0 in both cents fields, so only "continuous" tells a real zero
// from an unread balance.
OrderedJson to_json(const ContinuityCheck& check) {
  OrderedJson out = OrderedJson::object();
  out["fromFile"] = check.from_file;
  out["toFile"] = check.to_file;
  out["prevEndingCents"] = check.prev_ending_cents;
  out["nextBeginningCents"] = check.next_beginning_cents;
  out["gapCents"] = check.gap_cents;
  out["continuous"] = check.continuous;
  return out;
}

void write_to(JsonWriter& out, const ContinuityCheck& check) {
  out.begin_object();
  out.key("fromFile");
  out.string(check.from_file);
  out.key("toFile");
  out.string(check.to_file);
  out.key("prevEndingCents");
  out.integer(check.prev_ending_cents);
  out.key("nextBeginningCents");
  out.integer(check.next_beginning_cents);
  out.key("gapCents");
  out.integer(check.gap_cents);
  out.key("continuous");
  out.boolean(check.continuous);
  out.end_object();
}

// transactionIds lists every member of the group in row order, all from at least two files.
OrderedJson to_json(const DuplicateHint& hint) {
  OrderedJson out = OrderedJson::object();
  out["hash"] = hint.hash;
  out["transactionIds"] = hint.transaction_ids;
  out["date"] = hint.date;
  out["amountCents"] = hint.amount_cents;
  out["description"] = hint.description;
  return out;
}

void write_to(JsonWriter& out, const DuplicateHint& hint) {
  out.begin_object();
  out.key("hash");
  out.string(hint.hash);
  out.key("transactionIds");
  out.strings(hint.transaction_ids);
  out.key("date");
  out.string(hint.date);
  out.key("amountCents");
  out.integer(hint.amount_cents);
  out.key("description");
  out.string(hint.description);
  out.end_object();
}

// The merged statement comes first and allContinuous last, the same order write_to uses below.
OrderedJson to_json(const MergeResult& result) {
  OrderedJson out = OrderedJson::object();
  out["merged"] = to_json(result.merged);
  out["sourceCount"] = result.source_count;
  out["continuityChecks"] = array_of(result.continuity_checks);
  out["duplicateHints"] = array_of(result.duplicate_hints);
  out["allContinuous"] = result.all_continuous;
  return out;
}

void write_to(JsonWriter& out, const MergeResult& result) {
  out.begin_object();
  out.key("merged");
  write_to(out, result.merged);
  out.key("sourceCount");
  out.integer(result.source_count);
  out.key("continuityChecks");
  write_array(out, result.continuity_checks);
  out.key("duplicateHints");
  write_array(out, result.duplicate_hints);
  out.key("allContinuous");
  out.boolean(result.all_continuous);
  out.end_object();
}

// The writer appends into text as write_to runs, and text is returned once the outer object is
// closed.
std::string write_json(const MergeResult& result, JsonStyle style) {
  std::string text;
  JsonWriter out(text, style);
  write_to(out, result);
  return text;
}

}  // namespace tallyvale
