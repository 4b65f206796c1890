#include "tallyvale/ocr_spans.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "poppler_spans.h"
#include "process.h"
#include "tallyvale/extraction_limits.h"
#include "tallyvale/tesseract_tsv.h"
#include "tallyvale/text.h"
#include "tallyvale/work_folder.h"

namespace tallyvale {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kWorkFolderPrefix = "tallyvale-ocr-";
constexpr std::string_view kImagePrefix = "page";
constexpr std::string_view kInputFileName = "statement.pdf";
constexpr std::chrono::minutes kTimeLimitPerPage{10};

// Tesseract's own OpenMP threads make one page slower, not faster, next to other processes:
// one thread per process and one process per core use the machine far better.
constexpr std::string_view kTesseractThreads = "OMP_THREAD_LIMIT=1";

// A path that starts with "-" would reach the program as an option.
std::string as_operand(const std::string& path) {
  return !path.empty() && path.front() == '-' ? "./" + path : path;
}

bool cancelled(const OcrOptions& options) {
  return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

// The error category's text: strerror is not safe on the OCR worker threads.
std::string start_failure(const ProgramRun& run) {
  return std::generic_category().message(run.start_error);
}

std::size_t count_images(const fs::path& folder) {
  std::error_code error;
  std::size_t count = 0;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".png") ++count;
  }
  return count;
}

// The page images in page order: pdftoppm pads the numbers so that the names sort.
Result<std::vector<fs::path>> rendered_images(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return Failure{error.message()};
  std::vector<fs::path> images;
  for (fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) break;  // entries that cannot be read are left out
    if (it->path().extension() == ".png") images.push_back(it->path());
  }
  std::sort(images.begin(), images.end(),
            [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  return images;
}

ImageSize image_size(const fs::path& image) {
  std::ifstream file(image, std::ios::binary);
  char header[24];
  file.read(header, sizeof header);
  const auto size =
      png_image_size(std::string_view(header, static_cast<std::size_t>(file.gcount())));
  return size.value_or(kAssumedImageSize);
}

struct PageOutcome {
  std::vector<PageSpan> spans;
  std::optional<std::string> failure;
};

PageOutcome read_page(const fs::path& image, uint32_t page, const std::string& program,
                      const OcrOptions& ocr_options) {
  PageOutcome outcome;
  try {
    const OcrScale scale = ocr_scale(image_size(image));
    ProgramOptions options;
    options.environment_overrides = {std::string(kTesseractThreads)};
    options.time_limit = kTimeLimitPerPage;
    options.cancel = ocr_options.cancel;
    const ProgramRun run = run_program(
        {program, as_operand(image.string()), "stdout", "--psm", "6", "-l", "eng", "tsv"}, options);
    if (run.cancelled) {
      outcome.failure = std::string(kOcrCancelled);
    } else if (!run.started()) {
      outcome.failure = "Failed to invoke local Tesseract at '" + program +
                        "': " + start_failure(run) +
                        ". Install Tesseract OCR locally or specify its path in Desktop settings.";
    } else if (!run.succeeded()) {
      outcome.failure =
          "Tesseract OCR failed on page " + std::to_string(page) + ": " + failure_reason(run);
    } else {
      outcome.spans = spans_from_tesseract_tsv(run.out, page, scale);
    }
  } catch (const std::exception& e) {
    outcome.failure = "Tesseract OCR failed on page " + std::to_string(page) + ": " + e.what();
  }
  return outcome;
}

// What the OCR workers share, behind its lock: pages are handed out in order, and none after
// the lowest failed page starts, so the result matches reading the pages one at a time.
struct OcrQueue {
  std::mutex lock;
  std::size_t next = 0;
  std::size_t lowest_failure = SIZE_MAX;
  uint32_t pages_read = 0;
  std::vector<PageOutcome> outcomes;
};

void ocr_worker(OcrQueue& queue, const std::vector<fs::path>& images, const std::string& program,
                const OcrOptions& options) {
  const auto page_count = static_cast<uint32_t>(images.size());
  for (;;) {
    std::size_t index = 0;
    {
      const std::lock_guard<std::mutex> guard(queue.lock);
      if (queue.next >= images.size() || queue.next > queue.lowest_failure) return;
      if (cancelled(options)) return;
      index = queue.next++;
    }
    PageOutcome outcome =
        read_page(images[index], static_cast<uint32_t>(index + 1), program, options);
    const std::lock_guard<std::mutex> guard(queue.lock);
    if (outcome.failure) queue.lowest_failure = std::min(queue.lowest_failure, index);
    queue.outcomes[index] = std::move(outcome);
    ++queue.pages_read;
    if (options.on_progress) options.on_progress(queue.pages_read, page_count);
  }
}

// Joins the worker threads on every way out of the scope.
class ThreadJoiner {
 public:
  explicit ThreadJoiner(std::vector<std::thread>& threads) : threads_(threads) {}
  ThreadJoiner(const ThreadJoiner&) = delete;
  ThreadJoiner& operator=(const ThreadJoiner&) = delete;
  ~ThreadJoiner() {
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
  }

 private:
  std::vector<std::thread>& threads_;
};

Result<SpanExtraction> read_pages(const std::vector<fs::path>& images, const std::string& program,
                                  const OcrOptions& options) {
  OcrQueue queue;
  queue.outcomes.resize(images.size());
  const uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>(
      options.parallel_pages > 0 ? options.parallel_pages : cores, images.size());
  {
    std::vector<std::thread> threads;
    const ThreadJoiner joiner(threads);
    for (std::size_t i = 1; i < workers; ++i) {
      try {
        threads.emplace_back(ocr_worker, std::ref(queue), std::cref(images), std::cref(program),
                             std::cref(options));
      } catch (const std::system_error&) {
        break;  // fewer threads only make it slower; this thread works too
      }
    }
    ocr_worker(queue, images, program, options);
  }
  // Pages left unread or stopped halfway mean nothing about the file: the cancel is the news.
  if (cancelled(options)) return Failure{std::string(kOcrCancelled)};
  if (queue.lowest_failure != SIZE_MAX)
    return Failure{*queue.outcomes[queue.lowest_failure].failure};

  SpanExtraction extraction;
  for (PageOutcome& outcome : queue.outcomes) {
    extraction.spans.insert(extraction.spans.end(), std::make_move_iterator(outcome.spans.begin()),
                            std::make_move_iterator(outcome.spans.end()));
  }
  extraction.page_count = static_cast<uint32_t>(images.size());
  extraction.engine = std::string(kOcrEngine);
  extraction.used_ocr = true;
  extraction.vector_span_count = 0;
  return extraction;
}

}  // namespace

std::string resolve_tesseract_program(const std::optional<std::string>& configured_path) {
  if (configured_path) {
    const std::string_view trimmed = text::trim(*configured_path);
    if (!trimmed.empty()) return std::string(trimmed);
  }
#ifdef _WIN32
  // Elsewhere this would be a relative name looked up in the current folder.
  constexpr std::string_view kDefaultLocation = "C:\\Program Files\\Tesseract-OCR\\tesseract.exe";
  std::error_code error;
  if (fs::exists(fs::path(kDefaultLocation), error)) return std::string(kDefaultLocation);
#endif
  return "tesseract";
}

namespace {

// Creates `path` and writes every byte; 0 or errno.
int write_new_file(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int error = 0;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Renders `pdf_path` into the work folder and reads the pages.
Result<SpanExtraction> render_and_read(const WorkFolder& work, const std::string& pdf_path,
                                       const std::optional<std::string>& tesseract_path,
                                       const OcrOptions& options) {
  const std::string program = resolve_tesseract_program(tesseract_path);
  if (cancelled(options)) return Failure{std::string(kOcrCancelled)};
  // Counted as pdftoppm counts them, before any page is rendered: each page costs seconds.
  if (const std::optional<uint32_t> pages = poppler_page_count(pdf_path);
      pages && *pages > kMaxOcrPages) {
    return Failure{"OCR reads at most " + std::to_string(kMaxOcrPages) + " pages: the PDF has " +
                   std::to_string(*pages) + " pages"};
  }

  // pdftoppm writes the pages one after another; each new page restarts its time limit.
  std::size_t images_seen = 0;
  ProgramOptions render_options;
  render_options.time_limit = kTimeLimitPerPage;
  render_options.made_progress = [&] {
    const std::size_t images = count_images(work.path());
    const bool progressed = images != images_seen;
    images_seen = images;
    return progressed;
  };
  render_options.cancel = options.cancel;
  const std::string output_root = (work.path() / kImagePrefix).string();
  // The last page too is bounded, should Poppler have failed to count the pages above.
  const ProgramRun render =
      run_program({"pdftoppm", "-png", "-r", "300", "-l", std::to_string(kMaxOcrPages),
                   as_operand(pdf_path), as_operand(output_root)},
                  render_options);
  if (render.cancelled) return Failure{std::string(kOcrCancelled)};
  if (!render.started()) {
    return Failure{
        "Local Tesseract OCR requires 'pdftoppm' (Poppler) in PATH to rasterize PDF pages: " +
        start_failure(render)};
  }
  if (!render.succeeded()) {
    return Failure{"pdftoppm failed to rasterize PDF: " + failure_reason(render)};
  }

  const Result<std::vector<fs::path>> images = rendered_images(work.path());
  if (!images) return Failure{"Failed to list rendered OCR pages: " + images.error()};
  if (images.value().empty()) return Failure{"pdftoppm produced zero page images for OCR"};
  if (options.on_progress) options.on_progress(0, static_cast<uint32_t>(images.value().size()));
  return read_pages(images.value(), program, options);
}

}  // namespace

Result<SpanExtraction> extract_ocr_spans(const std::string& pdf_path,
                                         const std::optional<std::string>& tesseract_path,
                                         const OcrOptions& options) {
  Result<WorkFolder> created = WorkFolder::create(kWorkFolderPrefix);
  if (!created) return Failure{"Failed to create temp OCR directory: " + created.error()};
  return render_and_read(created.value(), pdf_path, tesseract_path, options);
}

Result<SpanExtraction> extract_ocr_spans_from_bytes(
    std::string_view bytes, const std::optional<std::string>& tesseract_path,
    const OcrOptions& options) {
  Result<WorkFolder> created = WorkFolder::create(kWorkFolderPrefix);
  if (!created) return Failure{"Failed to create temp OCR directory: " + created.error()};
  // pdftoppm reads a file: the private work folder holds the very bytes the caller read.
  const fs::path input = created.value().path() / kInputFileName;
  if (const int error = write_new_file(input, bytes); error != 0) {
    return Failure{"Failed writing temporary OCR PDF: " + std::generic_category().message(error)};
  }
  return render_and_read(created.value(), input.string(), tesseract_path, options);
}

}  // namespace tallyvale
