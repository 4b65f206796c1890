// Writing one accounting export of a statement to a file the user chose, with a receipt of
// what was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tallyvale/records_json.h"
#include "tallyvale/result.h"

namespace tallyvale::desktop {

struct SaveExportResult {
  std::string format;       // trimmed and lowered as the caller spelled it ("xero" stays "xero")
  std::string output_path;  // trimmed
  std::string filename;     // the writer's suggested name, not necessarily the written one
  uint64_t byte_size = 0;
  std::string sha256;  // of the bytes written, lowercase hex
  uint64_t exported_count = 0;
  uint64_t total_count = 0;
};

// Keys format, outputPath, filename, byteSize, sha256, exportedCount, totalCount.
OrderedJson to_json(const SaveExportResult& result);

// Checks in this order, each ending the operation with its message: the statement JSON, the
// format, the parent folders (created as needed), the write. Nothing is written before the
// folders, and an existing target is replaced only once the new content is complete.
Result<SaveExportResult> save_export(std::string_view statement_json, std::string_view format,
                                     std::string_view output_path);

}  // namespace tallyvale::desktop
