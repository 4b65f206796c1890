// The bundled text samples encrypted with a user password, as banks send statements: read with
// the password they give exactly the statement of the plain file, without it they ask for one,
// and a copy with one printed amount altered still reads but no longer reconciles.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sample_definitions.h"
#include "tallyvale/pdf_password.h"
#include "tallyvale/records_json.h"
#include "tallyvale/statement_pdf.h"

namespace tallyvale {
namespace {

const std::string kSamplesDir = TALLYVALE_SAMPLES_DIR;
constexpr const char* kUser = "Tallyvale-4821";
constexpr const char* kOwner = "bank-owner-only";

std::string read_sample(const std::string& file) {
  std::ifstream in(kSamplesDir + "/" + file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page content streams of a document, each once, in page order.
std::vector<QPDFObjectHandle> content_streams(QPDF& pdf) {
  std::vector<QPDFObjectHandle> streams;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    if (contents.isStream()) streams.push_back(contents);
    for (int i = 0; contents.isArray() && i < contents.getArrayNItems(); ++i)
      streams.push_back(contents.getArrayItem(i));
  }
  return streams;
}

// "1,864.20" for 186420 or -186420: an amount's digits as the samples print them.
std::string printed_digits(int64_t cents) {
  const uint64_t magnitude = static_cast<uint64_t>(cents < 0 ? -cents : cents);
  std::string whole = std::to_string(magnitude / 100);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
    whole.insert(static_cast<std::size_t>(at), ",");
  const uint64_t fraction = magnitude % 100;
  return whole + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

// Changes the last digit of the first string shown that holds `digits`: one printed amount
// altered, every other byte of the page as it was. False when no string holds them.
bool alter_first_amount(QPDF& pdf, const std::string& digits) {
  for (QPDFObjectHandle& stream : content_streams(pdf)) {
    const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
    std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    const std::size_t at = content.find(digits + ")");
    if (at == std::string::npos) continue;
    char& last = content[at + digits.size() - 1];
    last = last == '9' ? '0' : static_cast<char>(last + 1);
    stream.replaceStreamData(content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    return true;
  }
  return false;
}

// The sample encrypted with AES-256, its amount altered first when `altered_cents` is given.
std::string encrypted_copy(const std::string& bytes, std::optional<int64_t> altered_cents) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processMemoryFile("sample", bytes.data(), bytes.size());
  if (altered_cents) {
    EXPECT_TRUE(alter_first_amount(pdf, printed_digits(*altered_cents)))
        << printed_digits(*altered_cents);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setR6EncryptionParameters(kUser, kOwner, true, true, true, true, true, true, qpdf_r3p_full,
                                   true);
  writer.write();
  const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

Result<StatementPdfReading> read(const std::string& bytes, const std::string& file,
                                 std::optional<std::string> password) {
  return read_statement_pdf(bytes, file, file, false, std::nullopt, {}, {},
                            PdfOpenOptions{.password = std::move(password)});
}

TEST(EncryptedSamples, ReadAsThePlainFilesWithTheirPasswordAndNotWithoutIt) {
  for (const samplegen::StatementData& sample : samplegen::text_samples()) {
    const std::string& file = sample.file_name;
    SCOPED_TRACE(file);
    const Result<StatementPdfReading> plain = read(read_sample(file), file, std::nullopt);
    ASSERT_TRUE(plain.ok()) << plain.error();
    const std::string encrypted = encrypted_copy(read_sample(file), std::nullopt);

    for (const char* password : {kUser, kOwner}) {
      const Result<StatementPdfReading> opened = read(encrypted, file, password);
      ASSERT_TRUE(opened.ok()) << opened.error();
      EXPECT_EQ(write_json(opened.value().statement), write_json(plain.value().statement));
      EXPECT_EQ(opened.value().engine, plain.value().engine);
      EXPECT_EQ(write_json(opened.value().statement).find(password), std::string::npos);
    }
    const Result<StatementPdfReading> none = read(encrypted, file, std::nullopt);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "Failed to load PDF '" + file + "': " + std::string(kPasswordRequired));
    const Result<StatementPdfReading> wrong = read(encrypted, file, "tallyvale-4821");
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error(),
              "Failed to load PDF '" + file + "': " + std::string(kPasswordIncorrect));
  }
}

TEST(EncryptedSamples, OneAmountAlteredReadsButStaysUnreconciled) {
  for (const samplegen::StatementData& sample : samplegen::text_samples()) {
    const std::string& file = sample.file_name;
    SCOPED_TRACE(file);
    const Result<StatementPdfReading> plain = read(read_sample(file), file, std::nullopt);
    ASSERT_TRUE(plain.ok()) << plain.error();
    const StatementResult& statement = plain.value().statement;
    ASSERT_FALSE(statement.transactions.empty());
    if (!statement.reconciliation.reconciled) continue;  // the tampered sample is off already

    const std::string altered =
        encrypted_copy(read_sample(file), statement.transactions.front().amount_cents);
    const Result<StatementPdfReading> opened = read(altered, file, kUser);
    ASSERT_TRUE(opened.ok()) << opened.error();
    const ReconciliationSummary& summary = opened.value().statement.reconciliation;
    EXPECT_FALSE(summary.reconciled) << summary.status_message;
    EXPECT_NE(summary.discrepancy_cents, 0);
  }
}

}  // namespace
}  // namespace tallyvale
