#include "pdf_open.h"

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

#include <exception>
#include <limits>
#include <system_error>
#include <utility>

namespace tallyvale {

namespace {

// The document, or why it does not load; `password_refused` says the password was the cause.
struct Attempt {
  std::unique_ptr<QPDF> pdf;
  std::string failure;
  bool password_refused = false;
};

Attempt attempt_qpdf(std::string_view bytes, const std::string& name, const char* password) {
  Attempt attempt;
  auto pdf = std::make_unique<QPDF>();
  pdf->setSuppressWarnings(true);
  try {
    pdf->processMemoryFile(name.c_str(), bytes.data(), bytes.size(), password);
    attempt.pdf = std::move(pdf);
  } catch (const QPDFExc& e) {
    attempt.password_refused = e.getErrorCode() == qpdf_e_password;
    attempt.failure = e.getMessageDetail();
  } catch (const QPDFSystemError& e) {
    attempt.failure = std::generic_category().message(e.getErrno());
  } catch (const std::exception& e) {
    attempt.failure = e.what();
  }
  return attempt;
}

}  // namespace

Result<std::unique_ptr<QPDF>> open_qpdf(std::string_view bytes, const std::string& name,
                                        const PdfOpenOptions& open) {
  Attempt attempt = attempt_qpdf(bytes, name, open.password ? open.password->c_str() : nullptr);
  // A file with only an owner password opens without any: a password meant for other files of
  // the batch is no reason to refuse it.
  if (attempt.password_refused && open.password) {
    Attempt without = attempt_qpdf(bytes, name, nullptr);
    if (without.pdf) return std::move(without.pdf);
  }
  if (attempt.pdf) return std::move(attempt.pdf);
  if (attempt.password_refused) {
    return Failure{std::string(open.password ? kPasswordIncorrect : kPasswordRequired)};
  }
  return Failure{attempt.failure};
}

std::unique_ptr<poppler::document> open_poppler(std::string_view bytes,
                                                const PdfOpenOptions& open) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  // Poppler reads the bytes in place; the caller keeps them alive.
  const auto load = [&](const std::string& password) {
    return std::unique_ptr<poppler::document>(poppler::document::load_from_raw_data(
        bytes.data(), static_cast<int>(bytes.size()), password, password));
  };
  std::unique_ptr<poppler::document> document = load(open.password.value_or(""));
  if (document && document->is_locked() && open.password) document = load("");
  if (!document || document->is_locked()) return nullptr;
  return document;
}

}  // namespace tallyvale
