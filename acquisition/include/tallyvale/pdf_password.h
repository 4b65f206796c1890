// The password an encrypted PDF is opened with, and the two ways its loading fails for want of
// the right one. Every reading of a file opens it alike: QPDF's text layer, Poppler's words and
// the pages rendered for OCR.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tallyvale/result.h"

namespace tallyvale {

struct PdfOpenOptions {
  // The user password of an encrypted file (its owner password opens it too). A file that opens
  // without a password is read as it is whatever is given here, so that one password can go
  // with a whole batch of files. Never written to a message, a log or a result.
  std::optional<std::string> password;
};

// The reasons that follow "Failed to load PDF '{path}': " when a file needs a password.
inline constexpr std::string_view kPasswordRequired =
    "the file is password-protected and no password was given";
inline constexpr std::string_view kPasswordIncorrect = "the password given does not open the file";

enum class PasswordProblem { kNone, kRequired, kIncorrect };

// Which of the two reasons a failure message ends with, however many layers passed it up: the
// shells ask for a password on kRequired and for another one on kIncorrect.
PasswordProblem password_problem(std::string_view message);

// Bytes that a reader knowing no password can open: nothing when `bytes` need no password (or do
// not load at all, which is for the reader to find out); QPDF's decrypted copy of them when
// `open` holds their password; otherwise "Failed to load PDF '{path}': " and the password reason.
// pdftoppm is given such a copy instead of the password, which its command line would show to
// every user of the machine.
Result<std::optional<std::string>> decrypted_pdf_bytes(std::string_view bytes,
                                                       const std::string& path,
                                                       const PdfOpenOptions& open);

}  // namespace tallyvale
