/*
 * Tests how a PDF password travels through each reading of a statement: QPDF's text layer,
 * acquisition, Poppler's words, the decrypted copy and OCR. Each test builds small PDFs in memory
 * with TestPdf, locked by a user password, an owner password, both or neither. With a password
 * that fits, the page must read "Balance". A locked file must fail with a message made by
 * failure() that ends in kPasswordRequired or kPasswordIncorrect, and password_problem must
 * recognise those reasons. The OCR fixture puts a pdftoppm script in the sandbox that logs its
 * arguments, so the tests can check what reached the renderer.
 */
#include "tallyvale/pdf_password.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "glyph_code_font.h"
#include "poppler_spans.h"
#include "scratch.h"
#include "tallyvale/acquire.h"
#include "tallyvale/statement_pdf.h"
#include "tallyvale/vector_spans.h"
#include "test_pdf.h"

namespace tallyvale {
namespace {

using testing::GlyphCodeFont;
using testing::ScratchFolder;
using testing::TestPdf;

constexpr std::string_view kUser = "user-secret";
constexpr std::string_view kOwner = "owner-secret";
constexpr std::string_view kPath = "locked.pdf";

// Builds a one-page PDF with a compressed content stream. The tests below treat an empty user
// password as a file that opens without one, and two empty passwords as an unencrypted file.
std::string one_page(std::string_view content, const std::string& user, const std::string& owner) {
  TestPdf pdf;
  pdf.add_page(pdf.flate_stream(content));
  return pdf.bytes(user, owner);
}

// Keeps only each span's text, in order, so the expectations ignore positions and sizes.
std::vector<std::string> texts(const SpanExtraction& extraction) {
  std::vector<std::string> out;
  for (const PageSpan& span : extraction.spans)
    out.push_back(span.text);
  return out;
}

// Gives the exact message that every loader here returns for a password problem: the path in
// quotes, then the reason. password_problem looks for that reason at the end of the message.
std::string failure(std::string_view reason) {
  return "Failed to load PDF '" + std::string(kPath) + "': " + std::string(reason);
}

TEST(PasswordProblem, IsKnownByTheReasonAtTheEndOfAMessage) {
  struct Case {
    std::string message;
    PasswordProblem expected;
  };
  // A reason counts only as the last words of a message. A prefix such as "Extraction failed: " is
  // allowed. Anything after the reason, such as " (2)", different wording, or an empty message
  // gives kNone.
  const Case cases[] = {
      {failure(kPasswordRequired), PasswordProblem::kRequired},
      {failure(kPasswordIncorrect), PasswordProblem::kIncorrect},
      {"Extraction failed: " + failure(kPasswordRequired), PasswordProblem::kRequired},
      {failure("invalid password"), PasswordProblem::kNone},
      {failure(std::string(kPasswordRequired) + " (2)"), PasswordProblem::kNone},
      {"", PasswordProblem::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(password_problem(c.message), c.expected);
  }
}

// Every reading of the text layer: QPDF's, through acquisition, and Poppler's words for the
// careful reading, which fall back to the extraction's spans when Poppler cannot open the file.
TEST(PdfPassword, OpensTheTextLayerOnlyWithAPasswordThatFits) {
  // The same page is built three ways: locked by both passwords, locked by an owner password only,
  // and unencrypted.
  const std::string locked =
      one_page("BT /F1 10 Tf 72 720 Td (Balance) Tj ET", std::string(kUser), std::string(kOwner));
  const std::string owner_only =
      one_page("BT /F1 10 Tf 72 720 Td (Balance) Tj ET", "", std::string(kOwner));
  const std::string plain = one_page("BT /F1 10 Tf 72 720 Td (Balance) Tj ET", "", "");
  struct Case {
    std::string name;
    // Refers to one of the three PDFs above, which outlive the cases, so their bytes are not
    // copied.
    const std::string& bytes;
    std::optional<std::string> password;
    std::optional<std::string_view> reason;  // nothing when the page reads
  };
  // An empty password counts as given and wrong, not as absent. "user-secreT" differs from kUser
  // only in the case of one letter, so the comparison must be exact. The owner password opens the
  // file just as the user password does. A file that needs no user password ignores any password
  // it is given.
  const Case cases[] = {
      {"no password", locked, std::nullopt, kPasswordRequired},
      {"an empty password", locked, "", kPasswordIncorrect},
      {"a wrong password", locked, "user-secreT", kPasswordIncorrect},
      {"the user password", locked, std::string(kUser), std::nullopt},
      {"the owner password", locked, std::string(kOwner), std::nullopt},
      {"only an owner password, none given", owner_only, std::nullopt, std::nullopt},
      {"only an owner password, another file's given", owner_only, "batch", std::nullopt},
      {"not encrypted, a password given", plain, "batch", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three readers get the same options, so each sees the same password or none.
    const PdfOpenOptions open{.password = c.password};
    const Result<SpanExtraction> vector =
        extract_vector_spans_from_bytes(c.bytes, std::string(kPath), open);
    const Result<SpanExtraction> acquired =
        acquire_statement_spans_from_bytes(c.bytes, std::string(kPath), false, {}, {}, open);
    const std::optional<SpanExtraction> words = extract_poppler_spans(c.bytes, open);
    // A refused file must fail with one identical message in the text layer and in acquisition.
    // Poppler gives no reason, only an empty optional.
    if (c.reason) {
      ASSERT_FALSE(vector.ok());
      EXPECT_EQ(vector.error(), failure(*c.reason));
      ASSERT_FALSE(acquired.ok());
      EXPECT_EQ(acquired.error(), failure(*c.reason));
      EXPECT_FALSE(words.has_value());
      continue;
    }
    ASSERT_TRUE(vector.ok()) << vector.error();
    EXPECT_EQ(texts(vector.value()), std::vector<std::string>{"Balance"});
    ASSERT_TRUE(acquired.ok()) << acquired.error();
    EXPECT_EQ(texts(acquired.value()), std::vector<std::string>{"Balance"});
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(texts(*words), std::vector<std::string>{"Balance"});
    // The careful reading of each file that opens also yields exactly one span.
    EXPECT_EQ(careful_reading_spans(c.bytes, vector.value(), open).size(), 1u);
  }
}

// Text in two-byte glyph codes is read again through Poppler's fonts, which must be given the
// password too: otherwise the codes of the first reading would stay.
TEST(PdfPassword, ReachesTheSecondReadingThroughTheFonts) {
  // This font's codes are two bytes each, and the content shows them as hex rather than as
  // letters.
  const GlyphCodeFont font(u"Total");
  TestPdf pdf;
  QPDFObjectHandle page = pdf.add_page("BT /F2 10 Tf 72 720 Td " + font.hex(u"Total") + " Tj ET");
  GlyphCodeFont::add_to_page(page, "/F2", font.make(pdf.qpdf(), true));
  const std::string locked = pdf.bytes(std::string(kUser), std::string(kOwner));
  const Result<SpanExtraction> result = extract_vector_spans_from_bytes(
      locked, std::string(kPath), PdfOpenOptions{.password = std::string(kUser)});
  ASSERT_TRUE(result.ok()) << result.error();
  // Only the letters "Total" show that the second reading opened the locked file. The codes from
  // the first reading would not match.
  EXPECT_EQ(texts(result.value()), std::vector<std::string>{"Total"});
}

TEST(DecryptedPdfBytes, GivesACopyOnlyWhereAPasswordIsNeeded) {
  const std::string locked =
      one_page("BT /F1 10 Tf 72 720 Td (Balance) Tj ET", std::string(kUser), std::string(kOwner));
  const std::string owner_only =
      one_page("BT /F1 10 Tf 72 720 Td (Balance) Tj ET", "", std::string(kOwner));
  const std::string path(kPath);

  // Opening with the user password gives a copy. The checks below reopen it with no options at
  // all.
  const Result<std::optional<std::string>> copy =
      decrypted_pdf_bytes(locked, path, PdfOpenOptions{.password = std::string(kUser)});
  ASSERT_TRUE(copy.ok()) << copy.error();
  ASSERT_TRUE(copy.value().has_value());
  // The copy opens without any password and holds the same page.
  const Result<SpanExtraction> reread = extract_vector_spans_from_bytes(*copy.value(), path);
  ASSERT_TRUE(reread.ok()) << reread.error();
  EXPECT_EQ(texts(reread.value()), std::vector<std::string>{"Balance"});
  // The password's own text does not appear anywhere in the copy's bytes.
  EXPECT_EQ(copy.value()->find(kUser), std::string::npos);

  // Without a password, or with a wrong one, the copy fails with the same messages as the other
  // readers.
  EXPECT_EQ(decrypted_pdf_bytes(locked, path, {}).error(), failure(kPasswordRequired));
  EXPECT_EQ(decrypted_pdf_bytes(locked, path, PdfOpenOptions{.password = "x"}).error(),
            failure(kPasswordIncorrect));
  // A file that opens without a user password, and one that is only a header, both give ok with no
  // copy, so the caller renders the original bytes.
  for (const std::string& bytes : {owner_only, std::string("%PDF-1.4\nnothing else\n")}) {
    const Result<std::optional<std::string>> none =
        decrypted_pdf_bytes(bytes, path, PdfOpenOptions{.password = std::string(kUser)});
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_FALSE(none.value().has_value()) << "rendered as it is";
  }
}

// OCR renders a decrypted copy in its private work folder: the password never reaches a
// program's command line, where every user of the machine could read it, and the copy goes
// with the folder.
class EncryptedOcr : public ::testing::Test, protected testing::OcrSandbox {
 protected:
  // Writes a shell script named pdftoppm into the sandbox's bin folder. On each call it appends
  // its arguments as one line to pdftoppm-args, then runs /usr/bin/pdftoppm with them. The "-png"
  // check below shows that the OCR route calls this script.
  EncryptedOcr() {
    // pdftoppm as installed, its arguments written down first.
    scratch_.script("bin/pdftoppm", "#!/bin/sh\necho \"$@\" >> '" +
                                        (scratch_ / "pdftoppm-args").string() +
                                        "'\nexec /usr/bin/pdftoppm \"$@\"\n");
  }

  // Gives every argument line that the script recorded during the test, one line per pdftoppm
  // call.
  std::string arguments_seen() const { return testing::read_file(scratch_ / "pdftoppm-args"); }
};

TEST_F(EncryptedOcr, RendersADecryptedCopyAndNeverShowsThePassword) {
  const std::string text =
      one_page("BT /F1 10 Tf 72 720 Td (Balance) Tj ET", std::string(kUser), std::string(kOwner));
  // This page only saves and restores the graphics state, so it has no text. Acquisition must then
  // turn to OCR without being forced.
  const std::string scan = one_page("q 1 0 0 1 0 0 cm Q", std::string(kUser), std::string(kOwner));
  const PdfOpenOptions open{.password = std::string(kUser)};
  struct Case {
    std::string name;
    const std::string& bytes;
    bool force_ocr;
  };
  // These are the two routes into OCR: a page with no text layer, and a text page with OCR forced.
  const Case cases[] = {{"no text", scan, false}, {"OCR forced", text, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<SpanExtraction> result = acquire_statement_spans_from_bytes(
        c.bytes, std::string(kPath), c.force_ocr, tesseract_, {}, open);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().engine, "tesseract_tsv");
    // The sandbox's tesseract_ gives "scanned" for both pages here. These checks therefore confirm
    // the route taken, not the recognition.
    EXPECT_EQ(texts(result.value()), std::vector<std::string>{"scanned"});
    // temp_ is empty afterwards, so the decrypted copy went away with its work folder.
    EXPECT_TRUE(ScratchFolder::entries(temp_).empty());
  }
  const std::string seen = arguments_seen();
  EXPECT_NE(seen.find("-png"), std::string::npos) << "pdftoppm ran";
  // Neither the password nor pdftoppm's password options appear in any call. The renderer was
  // given the already decrypted copy.
  EXPECT_EQ(seen.find(kUser), std::string::npos) << seen;
  EXPECT_EQ(seen.find("-upw"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("-opw"), std::string::npos) << seen;
}

// Without the right password, acquisition and ocr_statement_spans_from_bytes both stop before
// rendering and give the loaders' usual messages.
TEST_F(EncryptedOcr, RendersNothingWithoutTheRightPassword) {
  const std::string scan = one_page("q 1 0 0 1 0 0 cm Q", std::string(kUser), std::string(kOwner));
  struct Case {
    std::string name;
    std::optional<std::string> password;
    bool force_ocr;
    std::string_view reason;
  };
  // Even when OCR is forced, a missing or wrong password is reported rather than skipped.
  const Case cases[] = {
      {"no password", std::nullopt, false, kPasswordRequired},
      {"no password, OCR forced", std::nullopt, true, kPasswordRequired},
      {"a wrong password, OCR forced", "wrong", true, kPasswordIncorrect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<SpanExtraction> result =
        acquire_statement_spans_from_bytes(scan, std::string(kPath), c.force_ocr, tesseract_, {},
                                           PdfOpenOptions{.password = c.password});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), failure(c.reason));
    const Result<SpanExtraction> ocr = ocr_statement_spans_from_bytes(
        scan, std::string(kPath), tesseract_, {}, PdfOpenOptions{.password = c.password});
    ASSERT_FALSE(ocr.ok());
    EXPECT_EQ(ocr.error(), failure(c.reason));
  }
  // The log file was never created, so pdftoppm never ran, and no copy was left in temp_.
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "pdftoppm-args")) << "nothing was rendered";
  EXPECT_TRUE(ScratchFolder::entries(temp_).empty());
}

}  // namespace
}  // namespace tallyvale
