// JSON forms of the merge records, keys in their fixed order, written beside the statement's.
#pragma once

#include "tallyvale/merge.h"
#include "tallyvale/records_json.h"

namespace tallyvale {

OrderedJson to_json(const ContinuityCheck& check);
OrderedJson to_json(const DuplicateHint& hint);
OrderedJson to_json(const MergeResult& result);

// The same text as write_json(to_json(record), style), written without the JSON tree.
void write_to(JsonWriter& out, const ContinuityCheck& check);
void write_to(JsonWriter& out, const DuplicateHint& hint);
void write_to(JsonWriter& out, const MergeResult& result);
std::string write_json(const MergeResult& result, JsonStyle style = JsonStyle::kCompact);

}  // namespace tallyvale
