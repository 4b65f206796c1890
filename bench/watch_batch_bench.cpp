// Watch Folder throughput: one batch over 200 copies of the text-layer samples (no OCR), every
// export format written, reported as statements per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tallyvale/watch_batch.h"

namespace {

namespace fs = std::filesystem;

// 200 copies cycle through the seven samples, so the first four get 29 copies each and the last
// three get 28.
constexpr int kCopies = 200;

// The samples with a text layer; the scanned one would measure Tesseract instead.
const std::vector<std::string> kTextSamples = {
    "bofa-crossyear-dec-jan.pdf",
    "chase-business-3p.pdf",
    "mercury-startup-checking.pdf",
    "month-01.pdf",
    "month-02.pdf",
    "tampered-discrepancy.pdf",
    "wells-fargo-dualcol.pdf",
};

class BatchFolders {
 public:
  BatchFolders() {
    // mkdtemp rewrites the trailing XXXXXX in place, which is why the mutable string's data() is
    // passed and then kept as the root.
    std::string pattern = (fs::temp_directory_path() / "tallyvale-batch-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(inbox());
    // Numbering the copies 1000 to 1199 keeps copies of the same sample from colliding in the
    // inbox.
    for (int i = 0; i < kCopies; ++i) {
      const std::string& sample = kTextSamples[static_cast<std::size_t>(i) % kTextSamples.size()];
      fs::copy_file(fs::path(TALLYVALE_SAMPLES_DIR) / sample,
                    inbox() / (std::to_string(1000 + i) + "-" + sample));
    }
  }
  // The error_code overload keeps cleanup from throwing out of the destructor.
  ~BatchFolders() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  fs::path inbox() const { return root_ / "inbox"; }
  // Only a path is built here; this class creates the inbox but not the output folder.
  fs::path output() const { return root_ / "output"; }

 private:
  fs::path root_;
};

void BM_WatchBatch200TextStatements(benchmark::State& state) {
  // The folders are built once, outside the timed loop, and every iteration runs the batch on the
  // same inbox and output paths.
  const BatchFolders folders;
  const tallyvale::WatchFolderConfig config{.inbox_dir = folders.inbox().string(),
                                            .output_dir = folders.output().string(),
                                            .export_formats = {"qbo", "iif", "csv", "xero", "xlsx"},
                                            .tesseract_path = std::nullopt,
                                            .poll_interval_ms = 2500};
  for (auto _ : state) {
    const auto run = tallyvale::run_watch_batch(config);
    // Each run must report all 200 files; otherwise the benchmark is skipped with the error or the
    // count mismatch.
    if (!run || run.value().manifest.total_files != kCopies) {
      state.SkipWithError(run ? "unexpected file count" : run.error().c_str());
      return;
    }
    benchmark::DoNotOptimize(run.value().manifest.reconciled_count);
  }
  state.SetItemsProcessed(state.iterations() * kCopies);
  // kIsRate divides by elapsed time, and UseRealTime makes that wall time, giving statements per
  // second.
  state.counters["statements_per_s"] =
      benchmark::Counter(double(state.iterations() * kCopies), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WatchBatch200TextStatements)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
