// A statement PDF read whole: its spans (text layer or OCR), the standard reading, and the
// careful reading on Poppler's font- and transform-aware words when the standard one does not
// reconcile. The command-line tool, the Watch Folder, the desktop app and the self-test all
// turn a PDF into a statement through here.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tallyvale/ocr_spans.h"
#include "tallyvale/pdf_password.h"
#include "tallyvale/reading_choices.h"
#include "tallyvale/records.h"
#include "tallyvale/result.h"
#include "tallyvale/span_extraction.h"
#include "tallyvale/statement_reading.h"

namespace tallyvale {

struct StatementPdfReading {
  StatementResult statement;
  std::string engine;  // how the statement was read: pdf_vector, tesseract_tsv, pdf_text_layout
  bool used_ocr = false;
  std::size_t span_count = 0;  // spans of the text layer or OCR
};

// The spans the careful reading works on: OCR words as they are (already placed as printed);
// for a text layer, Poppler's words, which honour fonts and transformation matrices, or the
// extraction's own spans when Poppler gives none. Poppler reads text no reader can see as well:
// its words where the text layer drew hidden text are left out. Poppler opens an encrypted file
// with the password of `open`.
std::vector<PageSpan> careful_reading_spans(std::string_view bytes,
                                            const SpanExtraction& extraction,
                                            const PdfOpenOptions& open = {});

// The reading chain over an extraction, as every shell that reads a file runs it: the spans'
// anchors by how they were made, the careful reading on `careful_words` (Poppler's words; an
// answer equal to the extraction's own spans reads those as they were measured), and the
// warning when text no reader can see was left out.
StatementReading read_extraction(const SpanExtraction& extracted, std::string_view file_name,
                                 const std::function<std::vector<PageSpan>()>& careful_words,
                                 const ReadingChoices& choices);

// `bytes` is the file as read once (read_statement_file); `pdf_path` names it in messages and
// `file_name` is stamped on the statement; `choices` are the user's (run_reading_chain); `open`
// holds the password of an encrypted file. Text of the text layer no reader can see is left out
// of both readings, and the statement warns of it (hidden_text_warning). Fails only when no spans
// can be had, a file that needs a password among them (acquire_statement_spans).
Result<StatementPdfReading> read_statement_pdf(std::string_view bytes, const std::string& pdf_path,
                                               std::string_view file_name, bool force_ocr,
                                               const std::optional<std::string>& tesseract_path,
                                               const OcrOptions& options = {},
                                               const ReadingChoices& choices = {},
                                               const PdfOpenOptions& open = {});

}  // namespace tallyvale
