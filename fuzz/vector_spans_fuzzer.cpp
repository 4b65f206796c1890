// The PDF text layer on mutated files: extract_vector_spans reads the bytes from a file of this
// process's own, and what it gives goes on through the statement parser as in a conversion.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_check.h"
#include "statement_chain.h"
#include "tallyvale/entry.h"
#include "tallyvale/vector_spans.h"

namespace {

// A private folder for the one input file, removed when the process ends normally.
class InputFile {
 public:
  InputFile() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::string pattern = (base / "tallyvale-fuzz-pdf-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    folder_ = pattern;
    path_ = (folder_ / "statement.pdf").string();
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::string& write(std::string_view bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    tallyvale::fuzz::require(out.good(), "cannot write the fuzz input file");
    return path_;
  }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallyvale;
  static InputFile input;
  const Result<SpanExtraction> extraction =
      extract_vector_spans(input.write(fuzz::as_text(data, size)));
  if (!extraction) {
    fuzz::require(extraction.error().starts_with("Failed to load PDF '"),
                  "a load failure without the document's name");
    return 0;
  }
  // The spans written as JSON and read back, as between `tallyvale-cli spans` and `parse`.
  write_json(extraction.value());
  const Result<std::string> statement =
      parse_statement_spans(write_json(array_of(extraction.value().spans)), "fuzz-statement.pdf");
  fuzz::require(statement.ok(), "the statement parser refused spans the text layer gave");
  fuzz::check_engine_statement(statement.value());
  return 0;
}
