/*
 * Gets a statement's spans along one chain. A path is read once into bytes, and the bytes go
 * either to the text layer or to OCR. OCR first asks for a decrypted copy, so the renderer never
 * needs the password. Each failure from reading, loading or decrypting is passed up unchanged, so
 * the shells can still find the password reason at its end.
 */
#include "tallyvale/acquire.h"

#include <vector>

#include "tallyvale/pdf_text.h"
#include "tallyvale/statement_file.h"
#include "tallyvale/vector_spans.h"

namespace tallyvale {

Result<SpanExtraction> acquire_statement_spans(const std::string& pdf_path, bool force_ocr,
                                               const std::optional<std::string>& tesseract_path,
                                               const OcrOptions& options,
                                               const PdfOpenOptions& open) {
  const Result<std::string> bytes = read_statement_file(pdf_path, StatementLinks::kFollow);
  if (!bytes) return Failure{bytes.error()};
  return acquire_statement_spans_from_bytes(bytes.value(), pdf_path, force_ocr, tesseract_path,
                                            options, open);
}

Result<SpanExtraction> acquire_statement_spans_from_bytes(
    std::string_view bytes, const std::string& pdf_path, bool force_ocr,
    const std::optional<std::string>& tesseract_path, const OcrOptions& options,
    const PdfOpenOptions& open) {
  if (force_ocr) {
    return ocr_statement_spans_from_bytes(bytes, pdf_path, tesseract_path, options, open);
  }
  Result<SpanExtraction> vector = extract_vector_spans_from_bytes(bytes, pdf_path, open);
  // A load failure returns here, before any OCR, so a file that does not parse or lacks its
  // password is never rendered.
  if (!vector) return vector;
  const std::vector<PageSpan>& spans = vector.value().spans;
  // With no spans, or spans judged garbage (more than half control, U+FFFD or private-use
  // characters in the first 80), the text layer's result is dropped, hidden-span counts included,
  // and OCR reads the same bytes.
  if (!spans.empty() && !looks_like_garbage(spans)) return vector;
  return ocr_statement_spans_from_bytes(bytes, pdf_path, tesseract_path, options, open);
}

Result<SpanExtraction> ocr_statement_spans_from_bytes(
    std::string_view bytes, const std::string& pdf_path,
    const std::optional<std::string>& tesseract_path, const OcrOptions& options,
    const PdfOpenOptions& open) {
  const Result<std::optional<std::string>> decrypted = decrypted_pdf_bytes(bytes, pdf_path, open);
  if (!decrypted) return Failure{decrypted.error()};
  // A copy is present only when the bytes needed a password and it opened them; otherwise the
  // caller's bytes go to OCR as they are. `decrypted` lives until the return, so the view of the
  // copy stays valid through the OCR call.
  const std::optional<std::string>& copy = decrypted.value();
  return extract_ocr_spans_from_bytes(copy ? std::string_view(*copy) : bytes, tesseract_path,
                                      options);
}

}  // namespace tallyvale
