// The one way the shells obtain the spans of a PDF file: its text layer, or OCR when the text
// layer holds no text at all or OCR is asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tallyvale/ocr_spans.h"
#include "tallyvale/pdf_password.h"
#include "tallyvale/result.h"
#include "tallyvale/span_extraction.h"

namespace tallyvale {

// The file is read once (read_statement_file, a link followed to a regular file): a pipe, a
// device or a file beyond 1 GiB fails with the load message. Forced OCR runs OCR only.
// Otherwise the text layer's spans when there is at least one; a file that does not load fails
// with the load message and is never rendered; a file without any text goes to OCR, and so does
// one whose text is garbage (looks_like_garbage): fonts that cannot be decoded leave nothing to
// read but the printed glyphs. An encrypted file opens with the password of `open`; without the
// right one it fails with kPasswordRequired or kPasswordIncorrect (pdf_password.h) as the
// reason, forced OCR too, and is never rendered.
Result<SpanExtraction> acquire_statement_spans(const std::string& pdf_path, bool force_ocr,
                                               const std::optional<std::string>& tesseract_path,
                                               const OcrOptions& options = {},
                                               const PdfOpenOptions& open = {});

// The same for bytes the caller has read already (read_statement_file), so that what it hashes
// is what is parsed; `pdf_path` only names the file in messages. OCR renders a copy of these
// bytes, never the file again.
Result<SpanExtraction> acquire_statement_spans_from_bytes(
    std::string_view bytes, const std::string& pdf_path, bool force_ocr,
    const std::optional<std::string>& tesseract_path, const OcrOptions& options = {},
    const PdfOpenOptions& open = {});

// OCR alone of bytes already read. An encrypted file is rendered from the copy that QPDF
// decrypts with the password of `open` (decrypted_pdf_bytes), written into OCR's private work
// folder and gone with it; without the right password it fails as the text layer does.
Result<SpanExtraction> ocr_statement_spans_from_bytes(
    std::string_view bytes, const std::string& pdf_path,
    const std::optional<std::string>& tesseract_path, const OcrOptions& options = {},
    const PdfOpenOptions& open = {});

}  // namespace tallyvale
