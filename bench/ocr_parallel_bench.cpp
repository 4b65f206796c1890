// OCR of a scanned statement with one Tesseract process at a time against one per core:
// interleaved runs, medians, the speed-up, and a check that both give the same spans.
//   ocr-parallel-bench SCAN.pdf [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tallyvale/ocr_spans.h"

namespace {

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ocr-parallel-bench SCAN.pdf [ROUNDS]\n");
    return 2;
  }
  const std::string scan = argv[1];
  const int rounds = argc > 2 ? std::stoi(argv[2]) : 2;
  const uint32_t modes[] = {1, 0};  // one at a time, then one per core
  std::vector<double> seconds[2];
  std::optional<tallyvale::SpanExtraction> reference;
  for (int round = 0; round < rounds; ++round) {
    for (int mode = 0; mode < 2; ++mode) {
      tallyvale::OcrOptions options;
      options.parallel_pages = modes[mode];
      const auto start = std::chrono::steady_clock::now();
      const auto result = tallyvale::extract_ocr_spans(scan, std::nullopt, options);
      seconds[mode].push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (!result) {
        std::fprintf(stderr, "%s\n", result.error().c_str());
        return 1;
      }
      if (!reference) reference = result.value();
      if (!(result.value() == *reference)) {
        std::fprintf(stderr, "OCR results differ between runs\n");
        return 1;
      }
    }
  }
  const double one = median(seconds[0]);
  const double parallel = median(seconds[1]);
  std::printf("OCR of %u pages (%zu spans), %d rounds, %u cores:\n", reference->page_count,
              reference->spans.size(), rounds, std::max(1u, std::thread::hardware_concurrency()));
  std::printf("  one page at a time  %7.2f s\n", one);
  std::printf("  one page per core   %7.2f s   %.2fx faster, identical spans\n", parallel,
              one / parallel);
  return 0;
}
