#include "tallyvale/watch_folder_manager.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "scratch.h"
#include "tallyvale/watch_batch.h"
#include "test_pdf.h"
#include "watch_test_support.h"

namespace tallyvale {
namespace {

using namespace std::chrono_literals;
using testing::copy_sample;
using testing::ScratchFolder;

// Polls `condition` until it holds or a generous deadline passes.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds deadline = 30s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return condition();
}

// Changes the inbox until `condition` holds: a change made before the watcher has taken its
// first picture of the inbox would go unnoticed, and when that happens depends on the machine.
bool change_until(const std::filesystem::path& file, const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end) {
    std::ofstream(file, std::ios::app) << "more bytes ";
    if (eventually(condition, 2s)) return true;
  }
  return false;
}

struct Watched {
  ScratchFolder root;
  std::filesystem::path inbox = root.folder("inbox");
  std::filesystem::path output = root / "out";
  WatchFolderConfig config{.inbox_dir = inbox.string(),
                           .output_dir = output.string(),
                           .export_formats = {"qbo"},
                           .tesseract_path = std::nullopt,
                           .poll_interval_ms = 0};  // polls every 500 ms
};

TEST(WatchFolderManager, PollIntervalIsClamped) {
  struct Case {
    uint64_t given;
    int64_t used;
  };
  const Case cases[] = {{0, 500},     {100, 500},     {500, 500},      {501, 501},
                        {2500, 2500}, {60000, 60000}, {120000, 60000}, {UINT64_MAX, 60000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(clamp_poll_interval(c.given).count(), c.used);
  }
}

TEST(WatchFolderManager, InitialStatusAndStopWhenIdle) {
  WatchFolderManager manager;
  const WatchFolderStatus initial;
  EXPECT_EQ(manager.status(), initial);
  EXPECT_EQ(manager.stop(), initial);
  EXPECT_EQ(write_json(to_json(initial)),
            R"({"running":false,"inboxDir":null,"outputDir":null,"exportFormats":["qbo","xlsx"],)"
            R"("lastRunUnix":null,"totalRuns":0,"lastReport":null,"lastError":null})");
}

TEST(WatchFolderManager, FailedStartChangesNothing) {
  Watched watched;
  WatchFolderManager manager;
  ASSERT_TRUE(manager.start(watched.config));
  const WatchFolderStatus before = manager.status();

  WatchFolderConfig missing = watched.config;
  missing.inbox_dir = (watched.root / "nowhere").string();
  const Result<WatchFolderStatus> started = manager.start(missing);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "Inbox directory does not exist: " + missing.inbox_dir);
  EXPECT_EQ(manager.status(), before);
  EXPECT_TRUE(manager.status().running);  // the earlier watcher keeps watching
}

TEST(WatchFolderManager, StartRunsOnceAndRecordsTheConfigAsGiven) {
  Watched watched;
  watched.config.inbox_dir = " " + watched.inbox.string();
  watched.config.export_formats = {};
  WatchFolderManager manager;
  const Result<WatchFolderStatus> started = manager.start(watched.config);
  ASSERT_TRUE(started) << started.error();
  const WatchFolderStatus& status = started.value();
  EXPECT_TRUE(status.running);
  EXPECT_EQ(status.inbox_dir, watched.config.inbox_dir);  // untrimmed
  EXPECT_TRUE(status.export_formats.empty());
  EXPECT_EQ(status.total_runs, 1u);
  EXPECT_TRUE(status.last_run_unix.has_value());
  ASSERT_TRUE(status.last_report.has_value());
  EXPECT_EQ(status.last_report->manifest.total_files, 0u);

  const WatchFolderStatus stopped = manager.stop();
  EXPECT_FALSE(stopped.running);
  EXPECT_EQ(stopped.total_runs, 1u);
  EXPECT_EQ(stopped.last_report, status.last_report);  // the status outlives the watcher
}

TEST(WatchFolderManager, ANewPdfStartsOneRunAndAnIdleInboxNone) {
  Watched watched;
  WatchFolderManager manager;
  ASSERT_TRUE(manager.start(watched.config));

  // Three intervals of an unchanged inbox.
  std::this_thread::sleep_for(1600ms);
  EXPECT_EQ(manager.status().total_runs, 1u);

  copy_sample("chase-business-3p.pdf", watched.inbox / "new.pdf");
  ASSERT_TRUE(eventually([&] { return manager.status().total_runs >= 2; }));
  std::this_thread::sleep_for(1100ms);  // two more scans of the now settled inbox
  const WatchFolderStatus status = manager.status();
  EXPECT_EQ(status.total_runs, 2u);
  ASSERT_TRUE(status.last_report.has_value());
  EXPECT_EQ(status.last_report->manifest.reconciled_count, 1u);
  EXPECT_TRUE(std::filesystem::exists(watched.output / "new.qbo"));
}

// A file that needs a password fails at once and for good: it is read again only when the inbox
// changes, never over and over while it waits there.
TEST(WatchFolderManager, APasswordProtectedFileIsNotReadAgainUntilTheInboxChanges) {
  Watched watched;
  testing::write_password_protected_pdf(watched.inbox / "locked.pdf", "user-secret");
  WatchFolderManager manager;
  const Result<WatchFolderStatus> started = manager.start(watched.config);
  ASSERT_TRUE(started) << started.error();
  ASSERT_TRUE(started.value().last_report.has_value());
  EXPECT_EQ(started.value().last_report->manifest.error_count, 1u);

  std::this_thread::sleep_for(1600ms);  // three intervals of an unchanged inbox
  const WatchFolderStatus status = manager.status();
  EXPECT_EQ(status.total_runs, 1u);
  EXPECT_FALSE(status.last_error.has_value());
}

TEST(WatchFolderManager, AFailingWatcherRunIsRecordedAndWatchingGoesOn) {
  Watched watched;
  WatchFolderManager manager;
  ASSERT_TRUE(manager.start(watched.config));
  const WatchFolderStatus first = manager.status();

  // The manifest's place is taken by a folder, so the next run fails when it writes it.
  std::filesystem::remove(watched.output / "reconciliation-manifest.json");
  std::filesystem::create_directories(watched.output / "reconciliation-manifest.json" / "x");
  ASSERT_TRUE(change_until(watched.inbox / "notes.pdf",
                           [&] { return manager.status().last_error.has_value(); }));
  WatchFolderStatus failed = manager.status();
  EXPECT_EQ(*failed.last_error, "Failed to write '" +
                                    (watched.output / "reconciliation-manifest.json").string() +
                                    "': Is a directory");
  EXPECT_TRUE(failed.running);
  EXPECT_EQ(failed.total_runs, 1u);
  EXPECT_EQ(failed.last_report, first.last_report);
  EXPECT_EQ(failed.last_run_unix, first.last_run_unix);

  // Once the folder is free again the next change runs and clears the error.
  std::filesystem::remove_all(watched.output / "reconciliation-manifest.json");
  ASSERT_TRUE(
      change_until(watched.inbox / "more.pdf", [&] { return manager.status().total_runs >= 2; }));
  EXPECT_FALSE(manager.status().last_error.has_value());
}

TEST(WatchFolderManager, StopDoesNotWaitForTheInterval) {
  Watched watched;
  watched.config.poll_interval_ms = 60000;
  WatchFolderManager manager;
  ASSERT_TRUE(manager.start(watched.config));
  const auto before = std::chrono::steady_clock::now();
  const WatchFolderStatus stopped = manager.stop();
  // A poller that slept its interval in one piece would hold the caller for a minute.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 10s);
  EXPECT_FALSE(stopped.running);
}

// A stop while a batch reads a scan cancels the OCR instead of waiting for it: the programs stop,
// the work folder goes, and the file is recorded as an error that says why.
TEST(WatchFolderManager, StopCancelsTheOcrOfABatchInProgress) {
  Watched watched;
  const std::filesystem::path temp = watched.root.folder("tmp");
  const std::filesystem::path pid = watched.root / "pdftoppm.pid";
  const testing::ScopedEnv tmpdir("TMPDIR", temp.string());
  const testing::ScopedEnv path("PATH", watched.root.folder("bin").string());
  // Renders one empty page image and hangs.
  watched.root.script("bin/pdftoppm",
                      "#!/bin/sh\nfor last; do :; done\n: > \"$last-1.png\"\n"
                      "echo $$ > '" +
                          pid.string() + "'\nexec /bin/sleep 30\n");
  WatchFolderManager manager;
  ASSERT_TRUE(manager.start(watched.config));

  testing::TestPdf scan;
  scan.add_page("0 0 1 1 re f");
  scan.write(watched.inbox / "scan.pdf");
  ASSERT_TRUE(change_until(watched.inbox / "scan.pdf", [&] {
    return !testing::read_file(pid).empty() && testing::read_file(pid).back() == '\n';
  }));
  const pid_t pdftoppm = std::stoi(testing::read_file(pid));

  const WatchFolderStatus stopped = manager.stop();
  EXPECT_FALSE(stopped.running);
  ASSERT_TRUE(stopped.last_report.has_value());
  const ManifestEntry& entry = stopped.last_report->manifest.entries.at(0);
  EXPECT_EQ(entry.status, ManifestStatus::kError);
  EXPECT_EQ(entry.message, "Extraction failed: OCR was cancelled");
  EXPECT_TRUE(eventually([&] {
    return ::kill(pdftoppm, 0) != 0 ||
           testing::read_file("/proc/" + std::to_string(pdftoppm) + "/stat").find(") Z") !=
               std::string::npos;
  }));
  EXPECT_TRUE(ScratchFolder::entries(temp).empty());
}

TEST(WatchFolderManager, ASecondStartReplacesTheWatcher) {
  Watched watched;
  copy_sample("chase-business-3p.pdf", watched.inbox / "a.pdf");
  WatchFolderManager manager;
  ASSERT_TRUE(manager.start(watched.config));
  EXPECT_TRUE(std::filesystem::exists(watched.output / "a.qbo"));

  WatchFolderConfig other = watched.config;
  other.export_formats = {"iif"};
  const Result<WatchFolderStatus> restarted = manager.start(other);
  ASSERT_TRUE(restarted) << restarted.error();
  EXPECT_EQ(restarted.value().total_runs, 1u);
  EXPECT_EQ(restarted.value().export_formats, std::vector<std::string>{"iif"});
  EXPECT_TRUE(std::filesystem::exists(watched.output / "a.iif"));
}

}  // namespace
}  // namespace tallyvale
