#include "tallyvale/acquire.h"

#include <vector>

#include "tallyvale/pdf_text.h"
#include "tallyvale/vector_spans.h"

namespace tallyvale {

Result<SpanExtraction> acquire_statement_spans(const std::string& pdf_path, bool force_ocr,
                                               const std::optional<std::string>& tesseract_path,
                                               const OcrOptions& options) {
  if (force_ocr) return extract_ocr_spans(pdf_path, tesseract_path, options);
  Result<SpanExtraction> vector = extract_vector_spans(pdf_path);
  if (!vector) return vector;
  const std::vector<PageSpan>& spans = vector.value().spans;
  if (!spans.empty() && !looks_like_garbage(spans)) return vector;
  return extract_ocr_spans(pdf_path, tesseract_path, options);
}

}  // namespace tallyvale
