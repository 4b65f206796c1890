// Opening a PDF's bytes with QPDF and with Poppler under the same password rules, so that the
// text layer, Poppler's words and the OCR copy never disagree about whether a file opens.
#pragma once

#include <poppler-document.h>
#include <qpdf/QPDF.hh>

#include <memory>
#include <string>
#include <string_view>

#include "tallyvale/pdf_password.h"
#include "tallyvale/result.h"

namespace tallyvale {

// The document parsed from `bytes` (kept by the caller for as long as the document lives), with
// warnings suppressed; `name` names it in QPDF's own messages. A password that does not open the
// file is dropped when the file opens without one. Fails with the reason alone: QPDF's
// description of the damage, the system's description of an error, or kPasswordRequired /
// kPasswordIncorrect.
Result<std::unique_ptr<QPDF>> open_qpdf(std::string_view bytes, const std::string& name,
                                        const PdfOpenOptions& open);

// Poppler's document over `bytes` (kept by the caller) under the same rules; nothing when Poppler
// cannot open it or it stays locked.
std::unique_ptr<poppler::document> open_poppler(std::string_view bytes, const PdfOpenOptions& open);

}  // namespace tallyvale
