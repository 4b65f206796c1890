#include "poppler_spans.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdf_open.h"
#include "tallyvale/extraction_limits.h"
#include "tallyvale/pdf_text.h"
#include "tallyvale/span_extraction.h"
#include "tallyvale/text.h"

namespace tallyvale {

namespace {

void ignore_poppler_message(const std::string&, void*) {}

// Poppler reports every oddity of a file on standard error unless told otherwise, and the
// setting is process-wide: it is made once, by whichever thread comes first.
void silence_poppler() {
  static const bool silenced = [] {
    poppler::set_debug_error_function(ignore_poppler_message, nullptr);
    return true;
  }();
  static_cast<void>(silenced);
}

void append_box_span(std::vector<PageSpan>& spans, uint32_t page, const poppler::text_box& box) {
  const poppler::ustring units = box.text();
  std::string utf8;
  append_utf16(utf8, std::u16string(units.begin(), units.end()));
  const std::string_view trimmed = text::trim(utf8);
  if (trimmed.empty()) return;
  const poppler::rectf rect = box.bbox();
  // A damaged file can place text anywhere; text at no finite position is on no page.
  std::optional<PageSpan> span =
      rounded_span(page, rect.x(), rect.y(), rect.width(), rect.height(), trimmed);
  if (span) spans.push_back(std::move(*span));
}

}  // namespace

std::optional<SpanExtraction> extract_poppler_spans(std::string_view pdf_bytes,
                                                    const PdfOpenOptions& open) {
  silence_poppler();
  try {
    // Poppler reads the bytes in place; they outlive the document.
    const std::unique_ptr<poppler::document> document = open_poppler(pdf_bytes, open);
    if (!document) return std::nullopt;

    // Poppler takes the page count from the tree's /Count, which need not be what the first
    // reading counted: the bounds are checked here again.
    SpanExtraction extraction;
    const int pages = document->pages();
    if (pages > static_cast<int>(kMaxPdfPages)) return std::nullopt;
    extraction.page_count = static_cast<uint32_t>(pages > 0 ? pages : 0);
    for (int i = 0; i < pages; ++i) {
      const std::unique_ptr<poppler::page> page(document->create_page(i));
      if (!page) continue;
      for (const poppler::text_box& box : page->text_list())
        append_box_span(extraction.spans, static_cast<uint32_t>(i + 1), box);
      if (extraction.spans.size() > kMaxDocumentSpans) return std::nullopt;
    }
    extraction.engine = std::string(kVectorEngine);
    extraction.used_ocr = false;
    extraction.vector_span_count = extraction.spans.size();
    return extraction;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<uint32_t> poppler_page_count(const std::string& pdf_path) {
  silence_poppler();
  try {
    const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdf_path));
    if (!document) return std::nullopt;
    const int pages = document->pages();
    return static_cast<uint32_t>(pages > 0 ? pages : 0);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace tallyvale
