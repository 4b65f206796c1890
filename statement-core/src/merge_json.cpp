#include "tallyvale/merge_json.h"

namespace tallyvale {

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

OrderedJson to_json(const DuplicateHint& hint) {
  OrderedJson out = OrderedJson::object();
  out["hash"] = hint.hash;
  out["transactionIds"] = hint.transaction_ids;
  out["date"] = hint.date;
  out["amountCents"] = hint.amount_cents;
  out["description"] = hint.description;
  return out;
}

OrderedJson to_json(const MergeResult& result) {
  OrderedJson out = OrderedJson::object();
  out["merged"] = to_json(result.merged);
  out["sourceCount"] = result.source_count;
  out["continuityChecks"] = array_of(result.continuity_checks);
  out["duplicateHints"] = array_of(result.duplicate_hints);
  out["allContinuous"] = result.all_continuous;
  return out;
}

}  // namespace tallyvale
