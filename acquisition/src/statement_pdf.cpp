/*
 * Reads a bank statement PDF end to end. It acquires spans from the file, by its text layer or
 * OCR, and runs the reading chain on them. When the careful reading needs them, it asks Poppler
 * lazily for a second set of words. The result reports the engine actually used: the careful
 * reading's name when that reading decided, otherwise the extraction's engine.
 */
#include "tallyvale/statement_pdf.h"

#include <utility>
#include <vector>

#include "hidden_words.h"
#include "poppler_spans.h"
#include "tallyvale/acquire.h"
#include "tallyvale/careful_reading.h"
#include "tallyvale/parse.h"
#include "tallyvale/statement_reading.h"

namespace tallyvale {

std::vector<PageSpan> careful_reading_spans(std::string_view bytes,
                                            const SpanExtraction& extraction,
                                            const PdfOpenOptions& open) {
  // OCR spans already come from the page images, so Poppler's text boxes are not read.
  if (extraction.used_ocr) return extraction.spans;
  std::optional<SpanExtraction> words = extract_poppler_spans(bytes, open);
  // If Poppler fails or finds no words, the extraction's own spans come back unchanged.
  if (!words || words->spans.empty()) return extraction.spans;
  // The Poppler words are filtered against the extraction's drawn text before they are returned.
  drop_hidden_words(words->spans, extraction.drawn_text);
  return std::move(words->spans);
}

StatementReading read_extraction(const SpanExtraction& extracted, std::string_view file_name,
                                 const std::function<std::vector<PageSpan>()>& careful_words,
                                 const ReadingChoices& choices) {
  // OCR's and Poppler's words hang from their top, a text layer's spans stand on their baseline.
  const SpanAnchors anchors{
      .spans = extracted.used_ocr || extracted.word_tops ? SpanAnchor::kTop : SpanAnchor::kBaseline,
      .careful_spans = SpanAnchor::kTop,
  };
  // Poppler reads the text layer again only when the careful reading runs. Its words hang from
  // their top; without them the careful reading reads the extraction's own spans as measured.
  StatementReading reading = run_reading_chain(
      extracted.spans, file_name,
      [&] {
        std::vector<PageSpan> words = careful_words();
        // Words identical to the extraction's spans, as the fallback above returns, are cleared,
        // so the chain receives no separate set of words.
        if (words == extracted.spans) words.clear();
        return words;
      },
      choices, anchors);
  // Spans counted as hidden during extraction produce one warning on the statement.
  if (extracted.hidden_span_count > 0) {
    reading.statement.warnings.push_back(
        hidden_text_warning(static_cast<std::size_t>(extracted.hidden_span_count)));
  }
  return reading;
}

Result<StatementPdfReading> read_statement_pdf(std::string_view bytes, const std::string& pdf_path,
                                               std::string_view file_name, bool force_ocr,
                                               const std::optional<std::string>& tesseract_path,
                                               const OcrOptions& options,
                                               const ReadingChoices& choices,
                                               const PdfOpenOptions& open) {
  Result<SpanExtraction> extraction =
      acquire_statement_spans_from_bytes(bytes, pdf_path, force_ocr, tesseract_path, options, open);
  if (!extraction) return Failure{extraction.error()};
  const SpanExtraction& extracted = extraction.value();
  StatementReading reading = read_extraction(
      extracted, file_name, [&] { return careful_reading_spans(bytes, extracted, open); }, choices);
  // The engine reported depends on whether the careful reading decided the result.
  return StatementPdfReading{
      .statement = std::move(reading.statement),
      .engine = reading.careful ? std::string(kCarefulReadingEngine) : extracted.engine,
      .used_ocr = extracted.used_ocr,
      .span_count = extracted.spans.size(),
  };
}

}  // namespace tallyvale
