// Writes small PDFs in memory with QPDF, so that a test shows the page it needs in a few
// lines: content streams as text, optional Flate compression, Contents arrays, boxes,
// encryption. Also used by the benchmark's statement generator.
#pragma once

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tallyvale::testing {

inline constexpr std::string_view kLetterBox = "[0 0 612 792]";

class TestPdf {
 public:
  TestPdf() { pdf_.emptyPDF(); }

  // A content stream holding `data` as it is, labelled with `filter` ("/FlateDecode", ...) when
  // one is given, whether or not the data really is encoded that way.
  QPDFObjectHandle raw_stream(std::string_view data, std::string_view filter = {}) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf_, std::string(data));
    if (!filter.empty()) {
      stream.replaceStreamData(std::string(data), QPDFObjectHandle::newName(std::string(filter)),
                               QPDFObjectHandle::newNull());
    }
    return stream;
  }

  // A content stream whose data is `content` compressed with Flate.
  QPDFObjectHandle flate_stream(std::string_view content) {
    Pl_Buffer compressed("compressed");
    Pl_Flate deflate("deflate", &compressed, Pl_Flate::a_deflate);
    deflate.write(reinterpret_cast<const unsigned char*>(content.data()), content.size());
    deflate.finish();
    std::unique_ptr<Buffer> buffer(compressed.getBuffer());
    return raw_stream(
        std::string_view(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()),
        "/FlateDecode");
  }

  // Appends a page with the given Contents (a null handle leaves the key out) and MediaBox (an
  // empty text leaves it out). The page has a Helvetica font /F1 so that renderers draw text.
  QPDFObjectHandle add_page(QPDFObjectHandle contents, std::string_view media_box = kLetterBox) {
    QPDFObjectHandle page = QPDFObjectHandle::parse(
        "<< /Type /Page /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 "
        "/BaseFont /Helvetica >> >> >> >>");
    if (!media_box.empty()) {
      page.replaceKey("/MediaBox", QPDFObjectHandle::parse(std::string(media_box)));
    }
    if (!contents.isNull()) page.replaceKey("/Contents", contents);
    page = pdf_.makeIndirectObject(page);
    QPDFPageDocumentHelper(pdf_).addPage(QPDFPageObjectHelper(page), false);
    return page;
  }

  // A Letter page whose content is one uncompressed stream.
  QPDFObjectHandle add_page(std::string_view content) { return add_page(raw_stream(content)); }

  QPDF& qpdf() { return pdf_; }

  // The file as written by QPDF, the same bytes every time. Encrypted (AES-256) when a password
  // is given; the user password is the one needed to open it.
  std::string bytes(const std::string& user_password = {}, const std::string& owner_password = {}) {
    QPDFWriter writer(pdf_);
    writer.setOutputMemory();
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setStaticID(true);
    if (!user_password.empty() || !owner_password.empty()) {
      writer.setStaticAesIV(true);
      writer.setR6EncryptionParameters(user_password.c_str(), owner_password.c_str(), true, true,
                                       true, true, true, true, qpdf_r3p_full, true);
    }
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  }

  void write(const std::filesystem::path& path, const std::string& user_password = {},
             const std::string& owner_password = {}) {
    write_file(path, bytes(user_password, owner_password));
  }

  static void write_file(const std::filesystem::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }

 private:
  QPDF pdf_;
};

}  // namespace tallyvale::testing
