#include "tallyvale/vector_spans.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "content_interpreter.h"
#include "hidden_words.h"
#include "page_content.h"
#include "page_resources.h"
#include "page_tree.h"
#include "pdf_open.h"
#include "poppler_spans.h"
#include "tallyvale/extraction_limits.h"
#include "tallyvale/pdf_text.h"
#include "tallyvale/statement_file.h"
#include "undecodable_fonts.h"

namespace tallyvale {

namespace {

constexpr uint32_t kReadablePercent = 85;
constexpr std::size_t kMaxReservedSpans = std::size_t{1} << 20;

std::string load_failure(const std::string& path, const std::string& reason) {
  return "Failed to load PDF '" + path + "': " + reason;
}

// Filling a long span list page by page touches thousands of fresh memory pages; asking for
// huge pages where the system grants them on request makes that a handful of faults.
void prefer_huge_pages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

bool looks_readable(const std::vector<PageSpan>& spans) {
  const std::optional<uint32_t> percent = readability_percent(spans);
  return percent && *percent >= kReadablePercent;
}

// Letters of any script beat garbage even when fewer of them are ASCII: a Cyrillic statement
// read through its fonts must not lose to its own glyph codes. Otherwise the higher share wins;
// a reading without characters never does.
bool reads_better(const std::vector<PageSpan>& candidate, const std::vector<PageSpan>& current) {
  const std::optional<uint32_t> candidate_percent = readability_percent(candidate);
  if (!candidate_percent) return false;
  const bool candidate_garbage = looks_like_garbage(candidate);
  if (candidate_garbage != looks_like_garbage(current)) return !candidate_garbage;
  return candidate_percent > readability_percent(current);
}

// Text shown in fonts with two-byte glyph codes comes out of the plain reading as codes; Poppler
// reads it through the fonts. The second reading replaces the first only when it reads better,
// so text that decodes well is never touched. A document with fonts that map to no characters
// keeps the first reading: Poppler would give their glyph numbers, which can pass for text.
SpanExtraction retry_unreadable(SpanExtraction first, std::string_view bytes, QPDF& pdf,
                                const PdfOpenOptions& open) {
  if (has_undecodable_font(pdf)) return first;
  std::optional<SpanExtraction> second = extract_poppler_spans(bytes, open);
  if (!second) return first;
  drop_hidden_words(second->spans, first.drawn_text);
  if (!reads_better(second->spans, first.spans)) return first;
  second->vector_span_count = second->spans.size();
  second->hidden_span_count = first.hidden_span_count;
  second->drawn_text = std::move(first.drawn_text);
  second->word_tops = true;
  return std::move(*second);
}

std::string over_budget() {
  return "more than " + std::to_string(kMaxDocumentContentBytes >> 20) +
         " MiB of decoded page content";
}

// Appends the spans of one page, or none when the page object or its content is damaged, and
// counts the text of the page no reader can see. A bound of the document exceeded is no damage
// of one page: it is returned, for the whole document to fail with it.
std::optional<std::string> append_page_spans(QPDFObjectHandle page, uint32_t number,
                                             ContentBudget& budget, uint64_t& comparisons,
                                             SpanExtraction& extraction) {
  std::vector<PageSpan>& spans = extraction.spans;
  const std::size_t start = spans.size();
  ContentReading reading;
  try {
    const std::optional<std::string> content = page_content(page, kMaxPageContentBytes, &budget);
    if (budget.exhausted()) return over_budget();
    if (content) {
      FormCache forms;
      PageResources resources(
          page.isDictionary() ? page.getKey("/Resources") : QPDFObjectHandle::newNull(), budget,
          forms);
      const ContentPage frame{.number = number,
                              .height = page_height(page),
                              .crop = page_crop_box(page),
                              .resources = &resources,
                              .comparisons = &comparisons,
                              .earlier_hidden = extraction.hidden_span_count};
      interpret_page_content(*content, frame, spans, reading);
      if (budget.exhausted()) return over_budget();
    }
  } catch (const std::exception&) {
    spans.resize(start);
    return std::nullopt;
  }
  if (!reading.over_limit.empty()) return reading.over_limit;
  extraction.hidden_span_count += reading.hidden;
  std::move(reading.drawn.begin(), reading.drawn.end(), std::back_inserter(extraction.drawn_text));
  return std::nullopt;
}

}  // namespace

Result<SpanExtraction> extract_vector_spans(const std::string& path, const PdfOpenOptions& open) {
  const Result<std::string> bytes = read_statement_file(path, StatementLinks::kFollow);
  if (!bytes) return Failure{bytes.error()};
  return extract_vector_spans_from_bytes(bytes.value(), path, open);
}

Result<SpanExtraction> extract_vector_spans_from_bytes(std::string_view bytes,
                                                       const std::string& path,
                                                       const PdfOpenOptions& open) {
  Result<std::unique_ptr<QPDF>> opened = open_qpdf(bytes, path, open);
  if (!opened) return Failure{load_failure(path, opened.error())};
  QPDF& pdf = *opened.value();

  // Counted before QPDF lists them, since listing a page again copies it.
  if (!page_tree_within(pdf, kMaxPdfPages)) {
    return Failure{load_failure(path, "more than " + std::to_string(kMaxPdfPages) + " pages")};
  }
  // A catalog or page tree that cannot be found means a document without pages.
  std::vector<QPDFObjectHandle> pages;
  try {
    pages = pdf.getAllPages();
  } catch (const std::exception&) {
    pages.clear();
  }

  SpanExtraction extraction;
  extraction.page_count = static_cast<uint32_t>(
      std::min<std::size_t>(pages.size(), std::numeric_limits<uint32_t>::max()));
  ContentBudget budget;
  uint64_t comparisons = 0;
  for (uint32_t i = 0; i < extraction.page_count; ++i) {
    if (std::optional<std::string> over_limit =
            append_page_spans(pages[i], i + 1, budget, comparisons, extraction)) {
      return Failure{load_failure(path, *over_limit)};
    }
    // Statement pages are alike: room for the others at the first page's density saves moving
    // every span as the list grows. Room never written to costs no memory.
    if (i == 0) {
      extraction.spans.reserve(std::min<std::size_t>(
          extraction.spans.size() * extraction.page_count * 5 / 4, kMaxReservedSpans));
      prefer_huge_pages(extraction.spans.data(), extraction.spans.capacity() * sizeof(PageSpan));
    }
  }
  extraction.engine = std::string(kVectorEngine);
  extraction.used_ocr = false;
  extraction.vector_span_count = extraction.spans.size();

  if (!extraction.spans.empty() && !looks_readable(extraction.spans)) {
    return retry_unreadable(std::move(extraction), bytes, pdf, open);
  }
  return extraction;
}

}  // namespace tallyvale
