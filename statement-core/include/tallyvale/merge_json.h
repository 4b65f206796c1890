// JSON forms of the merge records, keys in their fixed order, written beside the statement's.
#pragma once

#include "tallyvale/merge.h"
#include "tallyvale/records_json.h"

namespace tallyvale {

OrderedJson to_json(const ContinuityCheck& check);
OrderedJson to_json(const DuplicateHint& hint);
OrderedJson to_json(const MergeResult& result);

}  // namespace tallyvale
