// tallyvale-cli spans on PDFs written by the test: the JSON on standard output, messages and
// OCR progress on standard error, exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "run_process.h"
#include "scratch.h"
#include "test_pdf.h"

namespace tallyvale {
namespace {

using testing::ProcessResult;
using testing::run_process;
using testing::ScratchFolder;
using testing::TestPdf;

// Runs the built tool with the given arguments and no input, so its stdin is at end of file from
// the start.
ProcessResult cli(std::vector<std::string> args) {
  args.insert(args.begin(), TALLYVALE_CLI);
  return run_process(args, "");
}

// Writes a one-page PDF whose text layer holds two strings on one line and returns its path.
std::string text_pdf(const ScratchFolder& scratch) {
  TestPdf pdf;
  // The second Td moves 300 right and 0 down from the first, so both spans share y and the second
  // starts at x 372, that is 72 plus 300.
  pdf.add_page(pdf.flate_stream("BT 72 720 Td (Opening Balance) Tj 300 0 Td (1,234.56) Tj ET"));
  const std::string path = (scratch / "statement.pdf").string();
  pdf.write(path);
  return path;
}

TEST(SpansCli, PrintsTheTextLayerAsCompactJson) {
  const ScratchFolder scratch;
  const ProcessResult r = cli({"spans", text_pdf(scratch)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Both widths are 4.68 per character: 70.2 for the 15 characters of "Opening Balance" and 37.44
  // for the 8 of "1,234.56". The compact output is a single line.
  EXPECT_EQ(r.out, R"({"spans":[{"page":1,"x":72.0,"y":72.0,"width":70.2,"height":9.0,)"
                   R"("text":"Opening Balance"},{"page":1,"x":372.0,"y":72.0,"width":37.44,)"
                   R"("height":9.0,"text":"1,234.56"}],"pageCount":1,"engine":"pdf_vector",)"
                   R"("usedOcr":false,"vectorSpanCount":2})"
                   "\n");
  EXPECT_EQ(r.err, "");
}

TEST(SpansCli, PrettyIndentsByTwoSpaces) {
  const ScratchFolder scratch;
  const ProcessResult r = cli({"spans", text_pdf(scratch), "--pretty"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // rfind from position 0 only matches at the start, so this asserts that the output begins with
  // this prefix.
  EXPECT_EQ(r.out.rfind("{\n  \"spans\": [\n    {\n      \"page\": 1,\n", 0), 0u) << r.out;
  EXPECT_EQ(nlohmann::json::parse(r.out)["vectorSpanCount"], 2);
}

TEST(SpansCli, ReportsOcrProgressOnStandardError) {
  const ScratchFolder scratch;
  // The script stands in for Tesseract: it ignores its arguments and prints one TSV row whose text
  // is "word".
  const std::string tesseract =
      scratch
          .script("fake-tesseract",
                  "#!/bin/sh\nprintf '5\\t1\\t1\\t1\\t1\\t1\\t0\\t0\\t9\\t9\\t90\\tword\\n'\n")
          .string();
  const ProcessResult r = cli({"spans", text_pdf(scratch), "--ocr", "--tesseract", tesseract});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["engine"], "tesseract_tsv");
  EXPECT_EQ(json["spans"][0]["text"], "word");
  // Progress goes only to standard error, which leaves standard output as pure JSON.
  EXPECT_EQ(r.err, "OCR: rendered 1 page\nOCR: 1 of 1 pages read\n");
}

TEST(SpansCli, FailuresGoToStandardError) {
  const ScratchFolder scratch;
  const std::string missing = (scratch / "missing.pdf").string();
  const ProcessResult r = cli({"spans", missing});
  // A file that cannot be loaded gives 1 and nothing on standard output; a missing argument,
  // checked below, gives 2.
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Failed to load PDF '" + missing + "': No such file or directory\n");

  const ProcessResult usage = cli({"spans"});
  EXPECT_EQ(usage.exit_code, 2);
  EXPECT_NE(usage.err.find("a PDF file is required"), std::string::npos);
}

// A typed path may be a link, but what it names must be a regular file: a pipe or a device is
// refused at once instead of being waited on or read without end. `timeout` ends a run that
// would wait forever.
TEST(SpansCli, APipeOrDeviceFailsAtOnce) {
  const ScratchFolder scratch;
  const std::string pipe = (scratch / "y.pdf").string();
  // The fifo has no writer, so opening it for reading would block; the link checks that the file
  // type is judged on what the link names.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string link = (scratch / "link.pdf").string();
  std::filesystem::create_symlink(pipe, link);
  for (const std::string& path : {pipe, link, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    // GNU timeout exits with 124 when it ends the run, so an exit of 1 can only come from the tool
    // itself.
    const ProcessResult r =
        run_process({"/usr/bin/timeout", "60", TALLYVALE_CLI, "spans", path}, "");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Failed to load PDF '" + path + "': not a regular file\n");
  }

  // A link to a regular file is still followed and read.
  const std::string statement_link = (scratch / "statement-link.pdf").string();
  std::filesystem::create_symlink(text_pdf(scratch), statement_link);
  const ProcessResult through_link = cli({"spans", statement_link});
  EXPECT_EQ(through_link.exit_code, 0) << through_link.err;
  EXPECT_EQ(nlohmann::json::parse(through_link.out)["vectorSpanCount"], 2);
}

}  // namespace
}  // namespace tallyvale
