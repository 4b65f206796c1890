// In-process time of the parse_statement_spans entry (JSON text in, JSON text out) on a span
// file, the native side of bench/wasm_vs_native.mjs.
//   parse-spans-entry-timing SPANS.json REPETITIONS [OUT.json]
// Prints the milliseconds of each run, one JSON array on one line; OUT.json gets the statement.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tallyvale/entry.h"

namespace {

bool read_file(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = std::move(buffer).str();
  return static_cast<bool>(in);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "Usage: parse-spans-entry-timing SPANS.json REPETITIONS [OUT.json]\n";
    return 2;
  }
  std::string spans_json;
  if (!read_file(argv[1], spans_json)) {
    std::cerr << "Failed to read '" << argv[1] << "'\n";
    return 1;
  }
  int repetitions = 0;
  if (std::sscanf(argv[2], "%d", &repetitions) != 1 || repetitions < 1) {
    std::cerr << "REPETITIONS must be a positive whole number, not '" << argv[2] << "'\n";
    return 2;
  }
  std::vector<double> runs_ms;
  std::string statement_json;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = std::chrono::steady_clock::now();
    tallyvale::Result<std::string> result =
        tallyvale::parse_statement_spans(spans_json, "statement.pdf");
    const auto stop = std::chrono::steady_clock::now();
    if (!result) {
      std::cerr << result.error() << '\n';
      return 1;
    }
    runs_ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    statement_json = std::move(result).value();
  }
  if (argc == 4) {
    std::ofstream out(argv[3], std::ios::binary);
    out << statement_json;
    if (!out) {
      std::cerr << "Failed to write '" << argv[3] << "'\n";
      return 1;
    }
  }
  std::cout << '[';
  for (std::size_t i = 0; i < runs_ms.size(); ++i)
    std::cout << (i == 0 ? "" : ",") << runs_ms[i];
  std::cout << "]\n";
  return 0;
}
