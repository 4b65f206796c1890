/*
 * Drives OCR extraction with shell scripts that take the place of Tesseract and, in some tests,
 * pdftoppm, so each test decides what the programs print, how they fail and how long they run. The
 * fixture gives every test a scratch folder, points TMPDIR at a private temporary folder inside it
 * and sets PATH to a folder holding only pdftoppm. The tests check the error messages, page order
 * and progress under parallel reading, the page bound and cancellation. After most calls they also
 * check that the temporary folder is empty again. The cancellation tests have a second thread wait
 * for a hanging script to write its process number, raise the cancel flag and then check that the
 * process ended.
 */
#include "tallyvale/ocr_spans.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "scratch.h"
#include "tallyvale/extraction_limits.h"
#include "tallyvale/text.h"
#include "test_pdf.h"

namespace tallyvale {
namespace {

using testing::ScopedEnv;
using testing::ScratchFolder;
using testing::TestPdf;

// Appended to every error about a Tesseract that cannot be started, after the system's own
// message.
constexpr std::string_view kInstallHint =
    ". Install Tesseract OCR locally or specify its path in Desktop settings.";

// Prints three word rows: the image's file name, OMP_THREAD_LIMIT and the other arguments.
constexpr std::string_view kEchoTesseract = R"(#!/bin/sh
name=${1##*/}
shift
printf 'level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\n'
printf '5\t1\t1\t1\t1\t1\t10\t20\t30\t40\t95\t%s\n' "$name"
printf '5\t1\t1\t1\t1\t2\t10\t20\t30\t40\t95\tomp=%s\n' "$OMP_THREAD_LIMIT"
printf '5\t1\t1\t1\t1\t3\t10\t20\t30\t40\t95\t%s\n' "$*"
)";

// Fails on pages 3 (slowly) and 5 (at once).
constexpr std::string_view kFailingTesseract = R"(#!/bin/sh
case "$1" in
  *-3.png) /bin/sleep 0.5; echo "cannot read ${1##*/}" >&2; exit 1;;
  *-5.png) echo "cannot read ${1##*/}" >&2; exit 1;;
esac
printf 'level\n'
)";

// Each span as "page:text", so one comparison checks both the words and the pages they came from,
// in order.
std::vector<std::string> texts(const SpanExtraction& extraction) {
  std::vector<std::string> out;
  for (const PageSpan& span : extraction.spans)
    out.push_back(std::to_string(span.page) + ":" + span.text);
  return out;
}

// OCR with a private temporary folder and a PATH that holds pdftoppm and nothing else.
class OcrSpans : public ::testing::Test {
 protected:
  // Members are built in declaration order: scratch_ first, then the two folders inside it, then
  // TMPDIR and PATH pointing at them; PATH holds only a link to the real pdftoppm, so no Tesseract
  // can be found by name.
  OcrSpans()
      : temp_(scratch_.folder("tmp")),
        bin_(scratch_.folder("bin")),
        tmpdir_("TMPDIR", temp_.string()),
        path_("PATH", bin_.string()) {
    std::filesystem::create_symlink("/usr/bin/pdftoppm", bin_ / "pdftoppm");
  }

  // A PDF of small blank pages: quick to render at 300 dots per inch.
  std::string blank_pdf(int pages, const std::string& name = "scan.pdf") {
    TestPdf pdf;
    for (int i = 0; i < pages; ++i)
      pdf.add_page(pdf.raw_stream(""), "[0 0 36 36]");
    // Written in the scratch folder, not temp_, so the check that temp_ is empty sees only work
    // folders the OCR left behind.
    const std::string path = (scratch_ / name).string();
    pdf.write(path);
    return path;
  }

  std::string fake_tesseract(std::string_view script) {
    return scratch_.script("fake-tesseract", std::string(script)).string();
  }

  // The work folders are gone after every call, whatever its outcome.
  void expect_no_work_folder_left() const { EXPECT_TRUE(ScratchFolder::entries(temp_).empty()); }

  ScratchFolder scratch_;
  std::filesystem::path temp_;
  std::filesystem::path bin_;
  ScopedEnv tmpdir_;
  ScopedEnv path_;
};

TEST(ResolveTesseractProgram, UsesTheTrimmedConfiguredPathOrThePathSearch) {
  struct Case {
    std::optional<std::string> configured;
    std::string expected;
  };
  // Unset, empty or whitespace-only settings fall back to the name "tesseract", found through
  // PATH; anything else is trimmed and used as given, bare names too.
  const Case cases[] = {
      {std::nullopt, "tesseract"},  {"", "tesseract"},
      {"  \t ", "tesseract"},       {" /opt/ocr/bin/tesseract ", "/opt/ocr/bin/tesseract"},
      {"tesseract5", "tesseract5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured.value_or("(none)"));
    EXPECT_EQ(resolve_tesseract_program(c.configured), c.expected);
  }
}

TEST_F(OcrSpans, NamesTesseractWhenItIsNotOnThePath) {
  // With PATH holding only pdftoppm the default name cannot start, and the error joins the system
  // message with the install hint.
  const Result<SpanExtraction> result = extract_ocr_spans(blank_pdf(2), std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(),
            "Failed to invoke local Tesseract at 'tesseract': No such file or "
            "directory" +
                std::string(kInstallHint));
  expect_no_work_folder_left();
}

TEST_F(OcrSpans, NamesTheConfiguredProgramThatCannotStart) {
  const std::string missing = (scratch_ / "no-tesseract").string();
  // The spaces around the path are trimmed before the program is started, and the message quotes
  // the trimmed path.
  const Result<SpanExtraction> result = extract_ocr_spans(blank_pdf(1), "  " + missing + " ");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Failed to invoke local Tesseract at '" + missing +
                                "': No such file or directory" + std::string(kInstallHint));
  expect_no_work_folder_left();
}

TEST_F(OcrSpans, NeedsPdftoppm) {
  const std::string pdf = blank_pdf(1);
  // The PDF is written first and pdftoppm removed after, so only the OCR call misses it.
  std::filesystem::remove(bin_ / "pdftoppm");
  const Result<SpanExtraction> result = extract_ocr_spans(pdf, fake_tesseract(kEchoTesseract));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(),
            "Local Tesseract OCR requires 'pdftoppm' (Poppler) in PATH to rasterize PDF pages: "
            "No such file or directory");
  expect_no_work_folder_left();
}

TEST_F(OcrSpans, PassesOnWhatPdftoppmSays) {
  const std::string path = (scratch_ / "notes.pdf").string();
  TestPdf::write_file(path, "not a PDF at all\n");
  const Result<SpanExtraction> result = extract_ocr_spans(path, fake_tesseract(kEchoTesseract));
  ASSERT_FALSE(result.ok());
  // The rest of the message is pdftoppm's own wording, so only the prefix and that something
  // follows it are checked.
  const std::string prefix = "pdftoppm failed to rasterize PDF: ";
  EXPECT_EQ(result.error().rfind(prefix, 0), 0u) << result.error();
  EXPECT_GT(result.error().size(), prefix.size());
  expect_no_work_folder_left();
}

TEST_F(OcrSpans, ReportsAWorkFolderThatCannotBeCreated) {
  TestPdf::write_file(scratch_ / "file", "");
  // TMPDIR points below a regular file, so the work folder cannot be made; temp_ is never used, so
  // no emptiness check follows.
  const ScopedEnv blocked("TMPDIR", (scratch_ / "file" / "tmp").string());
  const Result<SpanExtraction> result = extract_ocr_spans(blank_pdf(1), std::nullopt);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Failed to create temp OCR directory: Not a directory");
}

TEST_F(OcrSpans, ReadsThePagesInOrderWhateverTheParallelism) {
  const std::string pdf = blank_pdf(12);
  const std::string tesseract = fake_tesseract(kEchoTesseract);
  std::vector<std::string> expected;
  for (int page = 1; page <= 12; ++page) {
    // pdftoppm pads page numbers to the width of the page count, two digits for 12 pages, so page
    // 3 renders as page-03.png.
    const std::string number = (page < 10 ? "0" : "") + std::to_string(page);
    expected.push_back(std::to_string(page) + ":page-" + number + ".png");
    expected.push_back(std::to_string(page) + ":omp=1");
    // The echo script prints the image name, OMP_THREAD_LIMIT and its remaining arguments; every
    // page must see a thread limit of 1 and the arguments stdout --psm 6 -l eng tsv.
    expected.push_back(std::to_string(page) + ":stdout --psm 6 -l eng tsv");
  }
  for (const uint32_t parallel : {0u, 1u, 5u}) {
    SCOPED_TRACE(parallel);
    std::vector<std::pair<uint32_t, uint32_t>> progress;
    OcrOptions options;
    options.parallel_pages = parallel;
    options.on_progress = [&](uint32_t read, uint32_t count) {
      progress.emplace_back(read, count);
    };
    const Result<SpanExtraction> result = extract_ocr_spans(pdf, tesseract, options);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(texts(result.value()), expected);
    EXPECT_EQ(result.value().page_count, 12u);
    EXPECT_EQ(result.value().engine, "tesseract_tsv");
    EXPECT_TRUE(result.value().used_ocr);
    EXPECT_EQ(result.value().vector_span_count, 0u);
    // Thirteen progress calls: one at (0, 12) before any page and one per page read, ending at
    // (12, 12).
    ASSERT_EQ(progress.size(), 13u);
    EXPECT_EQ(progress.front(), std::make_pair(0u, 12u));
    EXPECT_EQ(progress.back(), std::make_pair(12u, 12u));
    expect_no_work_folder_left();
  }
}

TEST_F(OcrSpans, RendersIntoAPrivateWorkFolder) {
  // Reports the name and permissions of the folder that holds the image.
  const std::string tesseract = fake_tesseract(R"sh(#!/bin/sh
folder=${1%/*}
printf '5\t1\t1\t1\t1\t1\t0\t0\t9\t9\t90\t%s\n' "${folder##*/}" "$(/usr/bin/stat -c %a "$folder")"
)sh");
  // printf reuses its format for the second argument, so the script prints two rows: the folder's
  // name and its octal mode.
  const Result<SpanExtraction> result = extract_ocr_spans(blank_pdf(1), tesseract);
  ASSERT_TRUE(result.ok()) << result.error();
  ASSERT_EQ(result.value().spans.size(), 2u);
  const std::string name = result.value().spans[0].text;
  // The name is tallyvale-ocr- followed only by digits; 14 is the length of that prefix. The mode
  // 700 lets only the owner read, write or enter the folder.
  EXPECT_EQ(name.rfind("tallyvale-ocr-", 0), 0u) << name;
  EXPECT_TRUE(text::all_ascii_digits(name.substr(14))) << name;
  EXPECT_EQ(result.value().spans[1].text, "700");
  expect_no_work_folder_left();
}

TEST_F(OcrSpans, ReportsTheLowestFailingPage) {
  OcrOptions options;
  options.parallel_pages = 4;
  // Page 3 fails only after half a second while page 5 fails at once, so the error must name the
  // lowest failing page, not the first failure to arrive.
  const Result<SpanExtraction> result =
      extract_ocr_spans(blank_pdf(6), fake_tesseract(kFailingTesseract), options);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Tesseract OCR failed on page 3: cannot read page-3.png");
  expect_no_work_folder_left();
}

TEST_F(OcrSpans, PassesAPathStartingWithADashAsAFile) {
  const std::string pdf = blank_pdf(1, "-statement.pdf");
  const std::filesystem::path before = std::filesystem::current_path();
  // The file is named relative to the scratch folder, so it reaches the programs as an argument
  // that starts with a dash.
  std::filesystem::current_path(scratch_.path());
  const Result<SpanExtraction> result =
      extract_ocr_spans("-statement.pdf", fake_tesseract(kEchoTesseract));
  // The old working folder is restored before any assertion, so a failing one cannot leave the
  // process in the scratch folder.
  std::filesystem::current_path(before);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().page_count, 1u);
}

// A pdftoppm that notes each start in `runs`, writes its process number to `pid`, renders the
// first page as an empty file and then hangs; `hang` false lets the real pdftoppm render.
std::string recording_pdftoppm(const std::filesystem::path& runs, const std::filesystem::path& pid,
                               bool hang) {
  // The empty for loop leaves the last argument, the output prefix, in $last so the script can
  // create page 1's image; exec keeps the process number, so the pid written is the one that
  // sleeps.
  return "#!/bin/sh\n"
         "echo run >> '" +
         runs.string() + "'\n" +
         (hang ? "for last; do :; done\n"
                 "echo $$ > '" +
                     pid.string() +
                     "'\n"
                     ": > \"$last-1.png\"\n"
                     "exec /bin/sleep 30\n"
               : "exec /usr/bin/pdftoppm \"$@\"\n");
}

// A Tesseract that writes its process number to `pid` and hangs.
std::string hanging_tesseract(const std::filesystem::path& pid) {
  // exec keeps the shell's process number, so the pid written is the one that sleeps.
  return "#!/bin/sh\necho $$ > '" + pid.string() + "'\nexec /bin/sleep 30\n";
}

// The process number in `file`, once something has written it; 0 after a minute without.
pid_t written_pid(const std::filesystem::path& file) {
  // 6000 tries 10 ms apart make the minute; the trailing newline shows echo finished, so a partly
  // written number is never parsed.
  for (int i = 0; i < 6000; ++i) {
    const std::string text = testing::read_file(file);
    if (!text.empty() && text.back() == '\n') return std::stoi(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// True once the process no longer runs (gone, or a zombie its new parent has yet to reap).
bool ends(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The state letter follows ") " after the command name, which may itself hold parentheses,
    // hence the last ')'; a missing stat file means the process is gone, and 1000 tries give ten
    // seconds.
    if (!std::getline(stat, line) || line[line.rfind(')') + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(OcrSpans, RefusesMorePagesThanItReadsBeforeRenderingAny) {
  const std::filesystem::path runs = scratch_ / "runs";
  std::filesystem::remove(bin_ / "pdftoppm");
  // The recording pdftoppm notes every start in runs, so its absence later proves nothing was
  // rendered.
  scratch_.script("bin/pdftoppm", recording_pdftoppm(runs, scratch_ / "pid", false));
  const std::string tesseract = fake_tesseract(kEchoTesseract);

  const Result<SpanExtraction> over = extract_ocr_spans(blank_pdf(kMaxOcrPages + 1), tesseract);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "OCR reads at most " + std::to_string(kMaxOcrPages) +
                              " pages: the PDF has " + std::to_string(kMaxOcrPages + 1) + " pages");
  EXPECT_FALSE(std::filesystem::exists(runs));
  expect_no_work_folder_left();

  const Result<SpanExtraction> at =
      extract_ocr_spans(blank_pdf(kMaxOcrPages, "bound.pdf"), tesseract);
  ASSERT_TRUE(at.ok()) << at.error();
  EXPECT_EQ(at.value().page_count, kMaxOcrPages);
  expect_no_work_folder_left();
}

TEST_F(OcrSpans, CancellingStopsTheRunningProgramAndRemovesTheWorkFolder) {
  const std::filesystem::path pid = scratch_ / "pid";
  struct Case {
    std::string name;
    bool hanging_pdftoppm;
    uint32_t parallel_pages;
  };
  // The first case hangs pdftoppm once it has written page 1's image; the others render for real
  // and hang in Tesseract, read one page at a time or three at once.
  const Case cases[] = {
      {"while pdftoppm renders", true, 0},
      {"while Tesseract reads, one page at a time", false, 1},
      {"while Tesseract reads, pages side by side", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pid file is removed so the canceller waits for this case's program, not the previous
    // case's.
    std::filesystem::remove(pid);
    std::filesystem::remove(bin_ / "pdftoppm");
    scratch_.script("bin/pdftoppm", recording_pdftoppm(scratch_ / "runs", pid, c.hanging_pdftoppm));
    const std::string tesseract = scratch_.script("hanging-tesseract", hanging_tesseract(pid));
    std::atomic<bool> cancel{false};
    OcrOptions options;
    options.cancel = &cancel;
    options.parallel_pages = c.parallel_pages;
    pid_t program = 0;
    // The flag is raised only once a hanging program has written its number, so cancellation
    // always arrives while that program runs.
    std::thread canceller([&] {
      program = written_pid(pid);
      cancel = true;
    });
    const Result<SpanExtraction> result = extract_ocr_spans(blank_pdf(4), tesseract, options);
    canceller.join();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "OCR was cancelled");
    // 0 means no program wrote its number within a minute.
    ASSERT_NE(program, 0);
    EXPECT_TRUE(ends(program));
    expect_no_work_folder_left();
  }
}

TEST_F(OcrSpans, RendersNothingOnceCancelled) {
  const std::filesystem::path runs = scratch_ / "runs";
  std::filesystem::remove(bin_ / "pdftoppm");
  scratch_.script("bin/pdftoppm", recording_pdftoppm(runs, scratch_ / "pid", false));
  // Cancelled before the call, so the absent runs file shows pdftoppm never started.
  const std::atomic<bool> cancel{true};
  OcrOptions options;
  options.cancel = &cancel;
  const Result<SpanExtraction> result =
      extract_ocr_spans(blank_pdf(1), fake_tesseract(kEchoTesseract), options);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "OCR was cancelled");
  EXPECT_FALSE(std::filesystem::exists(runs));
  expect_no_work_folder_left();
}

TEST(RealOcr, ReadsTheWordsOfARenderedPage) {
  const ScratchFolder scratch;
  // Runs the real Tesseract and pdftoppm found through the inherited PATH, without the fixture.
  TestPdf pdf;
  pdf.add_page("BT /F1 24 Tf 72 700 Td (Opening Balance 1,234.56) Tj ET");
  const std::string path = (scratch / "scan.pdf").string();
  pdf.write(path);
  const ScopedEnv tmpdir("TMPDIR", scratch.folder("tmp").string());
  const Result<SpanExtraction> result = extract_ocr_spans(path, std::nullopt);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(texts(result.value()),
            (std::vector<std::string>{"1:Opening", "1:Balance", "1:1,234.56"}));
  // Baseline 700 lies 92 points from the top of the page, and 0.7 of the 24-point em is about 17
  // points.
  const PageSpan& first = result.value().spans.front();
  EXPECT_NEAR(first.x, 72, 3);
  EXPECT_NEAR(first.y, 92 - 17, 4);  // the top of the capitals, about 0.7 em above the baseline
  // The work folder under this test's TMPDIR is gone after a successful read too.
  EXPECT_TRUE(ScratchFolder::entries(scratch / "tmp").empty());
}

}  // namespace
}  // namespace tallyvale
