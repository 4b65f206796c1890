/*
 * Sorts QPDF failure messages into password problems, and rewrites a file that opens only with a
 * password into unencrypted bytes in memory so that later readers need none.
 */
#include "tallyvale/pdf_password.h"

#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

#include "pdf_open.h"

namespace tallyvale {

PasswordProblem password_problem(std::string_view message) {
  // A suffix test, since messages may carry a prefix such as the one load_failure adds.
  if (message.ends_with(kPasswordRequired)) return PasswordProblem::kRequired;
  if (message.ends_with(kPasswordIncorrect)) return PasswordProblem::kIncorrect;
  return PasswordProblem::kNone;
}

Result<std::optional<std::string>> decrypted_pdf_bytes(std::string_view bytes,
                                                       const std::string& path,
                                                       const PdfOpenOptions& open) {
  // What opens without a password, or does not open for another reason, goes on as it is.
  const Result<std::unique_ptr<QPDF>> plain = open_qpdf(bytes, path, {});
  // An empty optional tells the caller to keep the original bytes.
  if (plain || plain.error() != kPasswordRequired) return std::optional<std::string>();
  const Result<std::unique_ptr<QPDF>> opened = open_qpdf(bytes, path, open);
  const auto load_failure = [&](std::string_view reason) {
    return Failure{"Failed to load PDF '" + path + "': " + std::string(reason)};
  };
  // The failure carries the path and the reason, kPasswordIncorrect or kPasswordRequired when the
  // password is the cause.
  if (!opened) return load_failure(opened.error());
  try {
    QPDFWriter writer(*opened.value());
    writer.setOutputMemory();
    // Writing without the encryption gives bytes that any reader opens without a password.
    writer.setPreserveEncryption(false);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return std::optional<std::string>(
        std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()));
  } catch (const std::exception& e) {
    return load_failure(e.what());
  }
}

}  // namespace tallyvale
