// The headless self-test: where it finds the samples, and the report a user gets from the
// executable with the shipped samples, with none, and with an empty samples folder.
#include "selftest.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "desktop_test_support.h"
#include "run_process.h"

namespace tallyvale::desktop {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// Where the web app keeps its samples, relative to a folder being searched.
const fs::path kWebSamples = fs::path("apps") / "web" / "public" / "samples";

// A samples folder, recognised by its marker file.
fs::path make_samples(const fs::path& folder) {
  // Only the marker file's name matters here; its four bytes are not a real PDF.
  fs::create_directories(folder);
  std::ofstream(folder / "chase-business-3p.pdf") << "%PDF";
  return folder;
}

// The expected results give the search order. A given samples folder is taken as it is, even
// without the marker, and a given file is not. Next come the current directory and up to two
// folders above it. Then the program's own folder and up to seven folders above it. Last is
// ../share/tallyvale/samples beside the program's folder. The expected paths show that results
// reached through ".." keep that segment and are not normalised.
TEST(SelfTestSamples, SearchOrder) {
  ScratchFolder root;
  const fs::path tree = root.path();
  const fs::path web = make_samples(tree / "repo" / kWebSamples);
  const fs::path shipped = make_samples(tree / "install" / "samples");
  fs::create_directories(tree / "empty");
  std::ofstream(tree / "a-file") << "x";
  // deep is seven folders below install, so from deep/tallyvale the seventh folder up is install.
  // From deep/8/tallyvale, install would be the eighth.
  const fs::path deep = tree / "install" / "1" / "2" / "3" / "4" / "5" / "6" / "7";
  fs::create_directories(deep / "8");
  fs::create_directories(tree / "repo" / "build" / "x");
  fs::create_directories(tree / "repo" / "a" / "b" / "c");
  // As the package installs it: /usr/bin/tallyvale and /usr/share/tallyvale/samples.
  make_samples(tree / "usr" / "share" / "tallyvale" / "samples");
  // usr/bin itself holds no samples, and no folder above it does either, so the only way to reach
  // usr/share is the installed-layout step.
  fs::create_directories(tree / "usr" / "bin");
  make_samples(tree / "install" / "share" / "tallyvale" / "samples");
  fs::create_directories(tree / "install" / "bin");

  struct Case {
    const char* name;
    std::optional<std::string> samples_dir;
    std::optional<fs::path> current_dir;
    std::optional<fs::path> program;
    std::optional<fs::path> found;
  };
  // In "beside the program", the current directory is the marker-less empty folder, so the search
  // has to fall through to the program's folder.
  const Case cases[] = {
      {"a given folder is taken as it is", (tree / "empty").string(), tree / "repo", std::nullopt,
       tree / "empty"},
      {"a given file is not a folder", (tree / "a-file").string(), tree / "repo", std::nullopt,
       tree / "repo" / kWebSamples},
      {"the current directory", std::nullopt, tree / "repo", std::nullopt,
       tree / "repo" / kWebSamples},
      {"two levels below it", std::nullopt, tree / "repo" / "build" / "x", std::nullopt,
       tree / "repo" / "build" / "x" / ".." / ".." / kWebSamples},
      {"three levels below is too far", std::nullopt, tree / "repo" / "a" / "b" / "c", std::nullopt,
       std::nullopt},
      {"beside the program", std::nullopt, tree / "empty", tree / "install" / "tallyvale", shipped},
      {"seven folders above the program's", std::nullopt, std::nullopt, deep / "tallyvale",
       shipped},
      {"eight folders above is too far", std::nullopt, std::nullopt, deep / "8" / "tallyvale",
       std::nullopt},
      {"the current directory comes first", std::nullopt, tree / "repo",
       tree / "install" / "tallyvale", web},
      {"installed: share/tallyvale/samples beside the program's folder", std::nullopt,
       tree / "empty", tree / "usr" / "bin" / "tallyvale",
       tree / "usr" / "bin" / ".." / "share" / "tallyvale" / "samples"},
      {"installed comes after the folders above the program", std::nullopt, std::nullopt,
       tree / "install" / "bin" / "tallyvale", shipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_samples_dir(c.samples_dir, c.current_dir, c.program), c.found);
  }
}

// The shell changes into the folder and then replaces itself with the program, so the self-test
// sees that folder as its current directory. Each argument is wrapped in single quotes, and
// nothing is written to standard input.
testing::ProcessResult run_selftest_in(const fs::path& folder, const fs::path& program,
                                       std::vector<std::string> args = {}) {
  std::string command =
      "cd '" + folder.string() + "' && exec '" + program.string() + "' --headless-selftest";
  for (const std::string& arg : args)
    command += " '" + arg + "'";
  return testing::run_process({"/bin/sh", "-c", command}, "");
}

TEST(SelfTestProcess, PassesWithTheShippedSamples) {
  // Starting in the source tree lets the current-directory step find apps/web/public/samples.
  const testing::ProcessResult r = run_selftest_in(TALLYVALE_SOURCE_DIR, TALLYVALE_DESKTOP);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.back(), '\n');
  // ordered_json keeps the report's keys in the order they were printed, so the key order can be
  // checked.
  const nlohmann::ordered_json report = nlohmann::ordered_json::parse(r.out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : report.items())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"app", "version", "os", "arch", "ocrEngine",
                                            "samplesDir", "allPassed", "checks"}));
  EXPECT_EQ(report["allPassed"], true);
  ASSERT_EQ(report["checks"].size(), 3u);
  // The tampered statement's first contradicted running balance is its seventh row.
  EXPECT_EQ(report["checks"][0]["detail"],
            "chase-business-3p.pdf (44 txns, $0.00 diff, engine=pdf_vector) & "
            "tampered-discrepancy.pdf (+$42.50 variance pinpointed at row #7)");
}

TEST(SelfTestProcess, AnEmptySamplesFolderFailsEveryCheck) {
  ScratchFolder empty;
  const testing::ProcessResult r =
      run_selftest_in(TALLYVALE_SOURCE_DIR, TALLYVALE_DESKTOP, {"--samples-dir", empty.path()});
  EXPECT_EQ(r.exit_code, 1);
  const nlohmann::json report = nlohmann::json::parse(r.out);
  EXPECT_EQ(report["samplesDir"], empty.path().string());
  EXPECT_EQ(report["allPassed"], false);
  const std::vector<std::string> names = {"native_core_reconciliation",
                                          "offline_scanned_pdf_ocr_reconciliation",
                                          "watch_folder_batch_pipeline"};
  ASSERT_EQ(report["checks"].size(), 3u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(report["checks"][i]["name"], names[i]);
    EXPECT_EQ(report["checks"][i]["passed"], false);
  }
  EXPECT_EQ(report["checks"][1]["detail"],
            "Missing scanned PDF sample at " + (empty.path() / "scanned-chase-image.pdf").string());
  // Only the start is compared, because the system's reason for the failed copy follows it.
  EXPECT_TRUE(report["checks"][2]["detail"].get<std::string>().starts_with(
      "Failed copying chase-business-3p.pdf: "));
}

TEST(SelfTestProcess, WithoutSamplesAnywhereOnlyTheErrorLine) {
  // A copy of the program far from the repository, started from a folder without samples.
  ScratchFolder folder;
  const fs::path program = folder / "tallyvale";
  // The copy sits in a scratch folder, so no search step starting from it or from its working
  // folder reaches the repository's samples.
  fs::copy_file(TALLYVALE_DESKTOP, program);
  // With --samples-dir given no path, the run prints no report at all, only one error line on
  // stderr, and exits with 1.
  const testing::ProcessResult r = run_selftest_in(folder.path(), program, {"--samples-dir"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "[headless-selftest] ERROR: Could not locate samples directory containing "
            "chase-business-3p.pdf. Pass --samples-dir <path>.\n");
}

}  // namespace
}  // namespace tallyvale::desktop
