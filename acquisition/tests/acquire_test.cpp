#include "tallyvale/acquire.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scratch.h"
#include "test_pdf.h"

namespace tallyvale {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;
using testing::TestPdf;

// Answers every page image with the one word "scanned".
constexpr std::string_view kFakeTesseract = R"(#!/bin/sh
printf '5\t1\t1\t1\t1\t1\t10\t20\t30\t40\t95\tscanned\n'
)";

// Acquisition with a private temporary folder and the given programs on the PATH.
class AcquireStatementSpans : public ::testing::Test {
 protected:
  AcquireStatementSpans()
      : temp_(scratch_.folder("tmp")),
        bin_(scratch_.folder("bin")),
        tmpdir_("TMPDIR", temp_.string()),
        path_("PATH", bin_.string()) {
    tesseract_ = scratch_.script("fake-tesseract", std::string(kFakeTesseract)).string();
  }

  void put_pdftoppm_on_the_path() {
    std::filesystem::create_symlink("/usr/bin/pdftoppm", bin_ / "pdftoppm");
  }

  std::string pdf(const std::string& name, std::string_view content) {
    TestPdf pdf;
    pdf.add_page(pdf.raw_stream(content), "[0 0 36 36]");
    const std::string path = (scratch_ / name).string();
    pdf.write(path);
    return path;
  }

  ScratchFolder scratch_;
  std::filesystem::path temp_;
  std::filesystem::path bin_;
  ScopedEnv tmpdir_;
  ScopedEnv path_;
  std::string tesseract_;
};

TEST_F(AcquireStatementSpans, ReturnsTheTextLayerWithoutStartingAnyProgram) {
  // pdftoppm is not on the PATH: any attempt at OCR would fail.
  const Result<SpanExtraction> result =
      acquire_statement_spans(pdf("text.pdf", "BT 2 20 Td (Total) Tj ET"), false, tesseract_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().engine, "pdf_vector");
  EXPECT_FALSE(result.value().used_ocr);
  EXPECT_EQ(result.value().vector_span_count, 1u);
  EXPECT_EQ(result.value().spans.at(0).text, "Total");
}

TEST_F(AcquireStatementSpans, FallsBackToOcrWhenThereIsNoText) {
  put_pdftoppm_on_the_path();
  const Result<SpanExtraction> result =
      acquire_statement_spans(pdf("scan.pdf", "q 1 0 0 1 0 0 cm Q"), false, tesseract_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().engine, "tesseract_tsv");
  EXPECT_TRUE(result.value().used_ocr);
  EXPECT_EQ(result.value().vector_span_count, 0u);
  EXPECT_EQ(result.value().page_count, 1u);
  EXPECT_EQ(result.value().spans.at(0).text, "scanned");
}

TEST_F(AcquireStatementSpans, ForcedOcrIgnoresTheTextLayer) {
  put_pdftoppm_on_the_path();
  const Result<SpanExtraction> result =
      acquire_statement_spans(pdf("text.pdf", "BT 2 20 Td (Total) Tj ET"), true, tesseract_);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().engine, "tesseract_tsv");
  EXPECT_EQ(result.value().vector_span_count, 0u);
  ASSERT_EQ(result.value().spans.size(), 1u);
  EXPECT_EQ(result.value().spans[0].text, "scanned");
}

TEST_F(AcquireStatementSpans, NeverRendersAFileThatDoesNotLoad) {
  put_pdftoppm_on_the_path();
  const std::string path = (scratch_ / "broken.pdf").string();
  TestPdf::write_file(path, "%PDF-1.4\nnothing else\n");
  const Result<SpanExtraction> result = acquire_statement_spans(path, false, tesseract_);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().rfind("Failed to load PDF '" + path + "': ", 0), 0u) << result.error();
}

TEST_F(AcquireStatementSpans, PassesOcrFailuresOnUnchanged) {
  const Result<SpanExtraction> result =
      acquire_statement_spans(pdf("scan.pdf", ""), false, tesseract_);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(),
            "Local Tesseract OCR requires 'pdftoppm' (Poppler) in PATH to rasterize PDF pages: "
            "No such file or directory");
  EXPECT_TRUE(ScratchFolder::entries(temp_).empty());
}

}  // namespace
}  // namespace tallyvale
