/*
 * Runs run_watch_batch end to end on real scratch folders. The run lists the inbox PDFs, reads
 * each one once, reconciles it, writes the chosen exports under names derived from the file stem,
 * and last writes reconciliation-manifest.json, returning the manifest and its path. Folders gives
 * each test a fresh root holding an inbox and an output path that does not exist yet, and config()
 * builds settings pointing at them. Trouble with one file becomes an error or needs-review entry
 * while the run still succeeds. Failures that stop the run, such as a missing inbox or a blocked
 * write, return an error and leave no new manifest. Fake tesseract and pdftoppm scripts swap or
 * rewrite files in the middle of a run to check what is actually read.
 */
#include "tallyvale/watch_batch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "scratch.h"
#include "tallyvale/sha256.h"
#include "tallyvale/statement_file.h"
#include "watch_test_support.h"

namespace tallyvale {
namespace {

using testing::copy_sample;
using testing::read_file;
using testing::ScratchFolder;

// A fixed run time, so generatedAtUnix and each entry's processedAtUnix can be compared exactly.
constexpr uint64_t kRunTime = 1767225600;  // 2026-01-01

// Member order matters: root is declared first so the other two members can be built from it. The
// inbox is created on the spot, while output is only a path that the run must create.
struct Folders {
  ScratchFolder root;
  std::filesystem::path inbox = root.folder("inbox");
  std::filesystem::path output = root / "out";

  // Defaults to qbo and xlsx exports, no OCR program, and a 2500 ms poll interval.
  WatchFolderConfig config(std::vector<std::string> formats = {"qbo", "xlsx"}) const {
    return WatchFolderConfig{.inbox_dir = inbox.string(),
                             .output_dir = output.string(),
                             .export_formats = std::move(formats),
                             .tesseract_path = std::nullopt,
                             .poll_interval_ms = 2500};
  }
};

// Sorted, so the comparisons do not depend on the order in which entries returns names.
std::vector<std::string> sorted_entries(const std::filesystem::path& folder) {
  std::vector<std::string> names = ScratchFolder::entries(folder);
  std::sort(names.begin(), names.end());
  return names;
}

// With no PDFs, the run still creates the output folder and writes a manifest with zero counts and
// an empty entries array.
TEST(WatchBatch, EmptyInboxStillWritesTheManifest) {
  Folders folders;
  const Result<WatchFolderRunResult> run = run_watch_batch(folders.config(), kRunTime);
  ASSERT_TRUE(run) << run.error();
  const std::string manifest_path = (folders.output / "reconciliation-manifest.json").string();
  EXPECT_EQ(run.value().manifest_path, manifest_path);
  // Pretty output uses a two-space indent and has no newline after the closing brace.
  EXPECT_EQ(read_file(manifest_path),
            "{\n"
            "  \"schemaVersion\": 1,\n"
            "  \"generatedAtUnix\": 1767225600,\n"
            "  \"inboxDir\": \"" +
                folders.inbox.string() +
                "\",\n"
                "  \"outputDir\": \"" +
                folders.output.string() +
                "\",\n"
                "  \"totalFiles\": 0,\n"
                "  \"reconciledCount\": 0,\n"
                "  \"needsReviewCount\": 0,\n"
                "  \"errorCount\": 0,\n"
                "  \"entries\": []\n"
                "}");
}

TEST(WatchBatch, ManifestFileHoldsTheReturnedRecord) {
  Folders folders;
  // One statement that reconciles, and one text PDF that has no balances.
  copy_sample("chase-business-3p.pdf", folders.inbox / "chase.pdf");
  testing::write_text_pdf(folders.inbox / "newsletter.pdf");
  const Result<WatchFolderRunResult> run = run_watch_batch(folders.config(), kRunTime);
  ASSERT_TRUE(run) << run.error();
  // The file on disk is exactly the pretty JSON of the returned manifest, so a caller can use
  // either one.
  EXPECT_EQ(read_file(run.value().manifest_path),
            write_json(to_json(run.value().manifest), JsonStyle::kPretty));
}

TEST(WatchBatch, ExportNamesFollowTheStemRule) {
  Folders folders;
  // Spaces and inner dots in a stem become "_". The non-ASCII name becomes a single "_", so its
  // audit export is "_" plus "_audit.xlsx".
  for (const char* name : {"Chase Jan 2024.pdf", "my.statement.pdf", "\xC3\xA9.pdf"}) {
    copy_sample("chase-business-3p.pdf", folders.inbox / name);
  }
  const Result<WatchFolderRunResult> run = run_watch_batch(folders.config(), kRunTime);
  ASSERT_TRUE(run) << run.error();
  const ReconciliationManifest& manifest = run.value().manifest;
  // Entries follow the listing's byte order: the uppercase name, then the lowercase one, and the
  // non-ASCII name last.
  ASSERT_EQ(manifest.entries.size(), 3u);
  const std::string out = folders.output.string() + "/";
  const std::vector<std::vector<std::string>> expected = {
      {out + "Chase_Jan_2024.qbo", out + "Chase_Jan_2024_audit.xlsx"},
      {out + "my_statement.qbo", out + "my_statement_audit.xlsx"},
      {out + "_.qbo", out + "__audit.xlsx"},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(manifest.entries[i].file_name);
    EXPECT_EQ(manifest.entries[i].status, ManifestStatus::kReconciled);
    EXPECT_EQ(manifest.entries[i].exported_files, expected[i]);
    for (const std::string& path : expected[i])
      EXPECT_GT(std::filesystem::file_size(path), 0u);
  }
  // The count comes from the sample statement's 44 transactions, and the difference is zero cents.
  EXPECT_EQ(manifest.entries[0].message,
            "RECONCILED ($0.00 diff) \u00B7 44 transactions exported automatically.");
  // Exports and the manifest only: no temporary file is left behind.
  EXPECT_EQ(sorted_entries(folders.output).size(), 7u);
}

// Every file of the run is read as the config chooses: the chosen bank names the statement, and
// a card is read by the careful reading.
TEST(WatchBatch, ReadingChoicesApplyToEveryFile) {
  Folders folders;
  copy_sample("chase-business-3p.pdf", folders.inbox / "a.pdf");
  copy_sample("month-01.pdf", folders.inbox / "b.pdf");
  WatchFolderConfig config = folders.config();
  const Result<WatchFolderRunResult> detected = run_watch_batch(config, kRunTime);
  ASSERT_TRUE(detected) << detected.error();
  // These choices apply to every file in the run; the second run below is compared against the
  // first, which detected on its own.
  config.choices.statement_type = StatementType::kCreditCard;
  config.choices.profile = BankProfile::kAmex;
  const Result<WatchFolderRunResult> chosen = run_watch_batch(config, kRunTime);
  ASSERT_TRUE(chosen) << chosen.error();
  const std::vector<ManifestEntry>& before = detected.value().manifest.entries;
  const std::vector<ManifestEntry>& after = chosen.value().manifest.entries;
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(after.size(), 2u);
  // With detection, neither file got the chosen profile and both used pdf_vector. With the choices
  // set, both report the chosen profile and pdf_text_layout, so the choice reaches each file and
  // not only the first.
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(after[i].file_name);
    EXPECT_NE(before[i].bank_profile, "American Express");
    EXPECT_EQ(before[i].extraction_engine, "pdf_vector");
    EXPECT_EQ(after[i].bank_profile, "American Express");
    EXPECT_EQ(after[i].extraction_engine, "pdf_text_layout");
  }
}

// Names that sanitise alike, differ only in letter case or are not UTF-8 (and so all read as
// statement.pdf) would share their exports; each statement keeps its own, and the manifest says
// where. A second run replaces the first run's files under the same names.
TEST(WatchBatch, ExportNamesTakenEarlierInTheRunGetANumber) {
  Folders folders;
  // In byte order: "UP.PDF" takes UP and "UP.pdf" gets UP_2, because the extension's case is
  // ignored. "a b" takes a_b and "a_b" gets a_b_2. "b.pdf" gets b_2 because "B" was taken earlier,
  // so names clash regardless of letter case. The two non-UTF-8 names become statement and
  // statement_2. The number goes after the "_audit" suffix: UP_audit_2.xlsx.
  for (const char* name :
       {"a b.pdf", "a_b.pdf", "UP.PDF", "UP.pdf", "B.pdf", "b.pdf", "\xFE.pdf", "\xFF.pdf"}) {
    copy_sample("chase-business-3p.pdf", folders.inbox / name);
  }
  const std::string out = folders.output.string() + "/";
  const std::vector<std::vector<std::string>> expected = {
      {out + "B.qbo", out + "B_audit.xlsx"},
      {out + "UP.qbo", out + "UP_audit.xlsx"},
      {out + "UP_2.qbo", out + "UP_audit_2.xlsx"},
      {out + "a_b.qbo", out + "a_b_audit.xlsx"},
      {out + "a_b_2.qbo", out + "a_b_audit_2.xlsx"},
      {out + "b_2.qbo", out + "b_audit_2.xlsx"},
      {out + "statement.qbo", out + "statement_audit.xlsx"},
      {out + "statement_2.qbo", out + "statement_audit_2.xlsx"},
  };
  // The second run gives the same names, not _3. Numbering counts only names taken within the same
  // run, and the older files are replaced: 16 exports plus the manifest make 17 entries both
  // times.
  for (int run_number = 0; run_number < 2; ++run_number) {
    SCOPED_TRACE(run_number);
    const Result<WatchFolderRunResult> run = run_watch_batch(folders.config(), kRunTime);
    ASSERT_TRUE(run) << run.error();
    const ReconciliationManifest& manifest = run.value().manifest;
    ASSERT_EQ(manifest.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(manifest.entries[i].source_path);
      EXPECT_EQ(manifest.entries[i].exported_files, expected[i]);
    }
    EXPECT_EQ(sorted_entries(folders.output).size(), 2 * expected.size() + 1);
  }
}

TEST(WatchBatch, FormatItemsAreTrimmedFilteredAndKeptInOrder) {
  struct Case {
    std::vector<std::string> formats;
    std::vector<std::string> written;  // names in exportedFiles
  };
  // An empty list falls back to qbo and xlsx. Items are trimmed and matched without regard to
  // case, duplicates are kept, "pdf" and "json" are dropped, and xero_csv adds a "_xero" suffix. A
  // list of only blank items writes nothing.
  const Case cases[] = {
      {{}, {"s.qbo", "s_audit.xlsx"}},
      {{" QBO ", "qbo", "pdf", "json", "xero_csv", "csv", "iif"},
       {"s.qbo", "s.qbo", "s_xero.csv", "s.csv", "s.iif"}},
      {{"", "  "}, {}},
  };
  for (const Case& c : cases) {
    // The three cases have 0, 7 and 2 items, so the size alone tells them apart.
    SCOPED_TRACE(c.formats.size());
    Folders folders;
    copy_sample("chase-business-3p.pdf", folders.inbox / "s.pdf");
    const Result<WatchFolderRunResult> run = run_watch_batch(folders.config(c.formats), kRunTime);
    ASSERT_TRUE(run) << run.error();
    const ManifestEntry& entry = run.value().manifest.entries.at(0);
    std::vector<std::string> names;
    for (const std::string& path : entry.exported_files)
      names.push_back(std::filesystem::path(path).filename().string());
    EXPECT_EQ(names, c.written);
    // An entry is reconciled even when no format produced an export.
    EXPECT_EQ(entry.status, ManifestStatus::kReconciled);
    EXPECT_EQ(entry.message,
              "RECONCILED ($0.00 diff) \u00B7 44 transactions exported automatically.");
  }
}

TEST(WatchBatch, EachFileGetsItsStatus) {
  Folders folders;
  copy_sample("chase-business-3p.pdf", folders.inbox / "a-chase.pdf");
  copy_sample("tampered-discrepancy.pdf", folders.inbox / "b-tampered.pdf");
  // The header line alone cannot be loaded, which gives the error entry checked below.
  std::ofstream(folders.inbox / "c-damaged.pdf") << "%PDF-1.4\nthis is not a PDF body";
  testing::write_text_pdf(folders.inbox / "d-newsletter.pdf");

  const Result<WatchFolderRunResult> run = run_watch_batch(folders.config(), kRunTime);
  ASSERT_TRUE(run) << run.error();
  const ReconciliationManifest& manifest = run.value().manifest;
  EXPECT_EQ(manifest.total_files, 4u);
  EXPECT_EQ(manifest.reconciled_count, 1u);
  // Two files need review: the tampered one and the newsletter, which has no balances.
  EXPECT_EQ(manifest.needs_review_count, 2u);
  EXPECT_EQ(manifest.error_count, 1u);
  ASSERT_EQ(manifest.entries.size(), 4u);

  const ManifestEntry& chase = manifest.entries[0];
  EXPECT_EQ(chase.source_path, (folders.inbox / "a-chase.pdf").string());
  // The digest is the SHA-256 of the file's bytes, written as lowercase hex text.
  EXPECT_EQ(chase.source_sha256, to_hex(sha256(read_file(folders.inbox / "a-chase.pdf"))));
  EXPECT_EQ(chase.processed_at_unix, kRunTime);
  EXPECT_EQ(chase.extraction_engine, "pdf_vector");
  EXPECT_EQ(chase.bank_profile, "Chase Business / Banking");
  EXPECT_EQ(chase.transaction_count, 44u);
  EXPECT_EQ(chase.discrepancy_cents, 0);

  const ManifestEntry& tampered = manifest.entries[1];
  EXPECT_EQ(tampered.status, ManifestStatus::kNeedsReview);
  EXPECT_EQ(tampered.discrepancy_cents, 4250);
  // An unbalanced statement gets no exports at all; the message states why.
  EXPECT_TRUE(tampered.exported_files.empty());
  EXPECT_TRUE(tampered.message.starts_with("NEEDS REVIEW: ")) << tampered.message;
  EXPECT_TRUE(
      tampered.message.ends_with(" (export withheld to prevent unbalanced accounting entry)"));

  const ManifestEntry& damaged = manifest.entries[2];
  EXPECT_EQ(damaged.status, ManifestStatus::kError);
  EXPECT_EQ(damaged.extraction_engine, "none");
  EXPECT_EQ(damaged.bank_profile, "Unknown");
  EXPECT_FALSE(damaged.used_ocr);
  EXPECT_EQ(damaged.transaction_count, 0u);
  EXPECT_EQ(damaged.statement_ending_balance_cents, 0);
  // A file that fails to load is still hashed: 256 bits give 64 hex characters.
  EXPECT_EQ(damaged.source_sha256.size(), 64u);
  EXPECT_TRUE(damaged.message.starts_with("Extraction failed: Failed to load PDF"))
      << damaged.message;

  // Unbalanced is unbalanced even at a zero difference: no balances were found at all.
  const ManifestEntry& newsletter = manifest.entries[3];
  EXPECT_EQ(newsletter.status, ManifestStatus::kNeedsReview);
  EXPECT_EQ(newsletter.discrepancy_cents, 0);

  // Only the reconciled file produced exports; the others leave nothing but their manifest
  // entries.
  EXPECT_EQ(sorted_entries(folders.output),
            (std::vector<std::string>{"a-chase.qbo", "a-chase_audit.xlsx",
                                      "reconciliation-manifest.json"}));
}

TEST(WatchBatch, PaddedInboxIsTrimmedAndOutputMayBeTheInbox) {
  Folders folders;
  copy_sample("chase-business-3p.pdf", folders.inbox / "s.pdf");
  WatchFolderConfig config = folders.config();
  // Both paths carry surrounding blanks and a tab, which the manifest must not keep.
  config.inbox_dir = "  " + folders.inbox.string() + "\t";
  config.output_dir = " " + folders.inbox.string();
  // The second run sees the first run's exports and manifest lying in the inbox itself.
  for (int run_number = 0; run_number < 2; ++run_number) {
    const Result<WatchFolderRunResult> run = run_watch_batch(config, kRunTime);
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run.value().manifest.inbox_dir, folders.inbox.string());
    EXPECT_EQ(run.value().manifest.output_dir, folders.inbox.string());
    EXPECT_EQ(run.value().manifest.total_files, 1u);  // its own exports are never taken
  }
}

TEST(WatchBatch, RunLevelFailuresWriteNoManifest) {
  struct Case {
    const char* name;
    std::function<void(Folders&, WatchFolderConfig&)> arrange;
    std::function<std::string(const Folders&)> message;
  };
  // A file given as the inbox gets the same message as a missing folder. A folder under an export
  // name or the manifest name blocks the write. The export message gives the path bare, while the
  // manifest message quotes it, and each is compared exactly.
  const Case cases[] = {
      {"missing inbox",
       [](Folders& f, WatchFolderConfig& c) { c.inbox_dir = (f.root / "nowhere").string(); },
       [](const Folders& f) {
         return "Inbox directory does not exist: " + (f.root / "nowhere").string();
       }},
      {"inbox is a file",
       [](Folders& f, WatchFolderConfig& c) {
         std::ofstream(f.root / "file.pdf") << "x";
         c.inbox_dir = (f.root / "file.pdf").string();
       },
       [](const Folders& f) {
         return "Inbox directory does not exist: " + (f.root / "file.pdf").string();
       }},
      {"output under a file",
       [](Folders& f, WatchFolderConfig& c) {
         std::ofstream(f.root / "plain") << "x";
         c.output_dir = (f.root / "plain" / "out").string();
       },
       [](const Folders& f) {
         return "Failed to create output directory '" + (f.root / "plain" / "out").string() +
                "': Not a directory";
       }},
      {"export blocked",
       [](Folders& f, WatchFolderConfig&) {
         copy_sample("chase-business-3p.pdf", f.inbox / "s.pdf");
         std::filesystem::create_directories(f.output / "s_audit.xlsx" / "keep");
       },
       [](const Folders& f) {
         return "Failed to write " + (f.output / "s_audit.xlsx").string() + ": Is a directory";
       }},
      {"manifest blocked",
       [](Folders& f, WatchFolderConfig&) {
         std::filesystem::create_directories(f.output / "reconciliation-manifest.json" / "keep");
       },
       [](const Folders& f) {
         return "Failed to write '" + (f.output / "reconciliation-manifest.json").string() +
                "': Is a directory";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders folders;
    WatchFolderConfig config = folders.config();
    c.arrange(folders, config);
    const Result<WatchFolderRunResult> run = run_watch_batch(config, kRunTime);
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error(), c.message(folders));
    // In the blocked-manifest case a folder holds that name, so it is not a regular file either.
    EXPECT_FALSE(std::filesystem::is_regular_file(folders.output / "reconciliation-manifest.json"));
  }
}

TEST(WatchBatch, AnOutputFolderThatRefusesNewFilesKeepsTheOldManifestWhole) {
  Folders folders;
  ASSERT_TRUE(run_watch_batch(folders.config(), kRunTime));
  const auto manifest = folders.output / "reconciliation-manifest.json";
  const std::string before = testing::read_file(manifest);
  // The manifest stays writable but the folder is made read-only. Writing in place would work, but
  // a new file cannot be created beside it.
  ASSERT_EQ(::chmod(manifest.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folders.output.c_str(), 0555), 0);
  std::optional<Result<WatchFolderRunResult>> run;
  // Kept in an optional so the test can tell "never ran" from "failed".
  testing::run_as_ordinary_user([&] { run = run_watch_batch(folders.config(), kRunTime); });
  ::chmod(folders.output.c_str(), 0755);
  ASSERT_TRUE(run.has_value());
  ASSERT_FALSE(*run);
  EXPECT_EQ(run->error(), "Failed to write '" + manifest.string() + "': Permission denied");
  // The old manifest is byte for byte the same, and the folder holds nothing new.
  EXPECT_EQ(testing::read_file(manifest), before);
  EXPECT_EQ(sorted_entries(folders.output),
            std::vector<std::string>{"reconciliation-manifest.json"});
}

// Links planted under the names the run writes are replaced themselves: the files they point at
// stay as they were.
TEST(WatchBatch, LinksInTheOutputFolderAreReplacedNeverFollowed) {
  Folders folders;
  copy_sample("chase-business-3p.pdf", folders.inbox / "s.pdf");
  const std::filesystem::path home = folders.root.folder("home");
  std::ofstream(home / ".profile") << "profile";
  std::ofstream(home / "notes.json") << "notes";
  std::filesystem::create_directories(folders.output);
  // Each name the run will write is a link to a file outside the output folder.
  std::filesystem::create_symlink(home / ".profile", folders.output / "s.qbo");
  std::filesystem::create_symlink(home / "notes.json",
                                  folders.output / "reconciliation-manifest.json");

  const Result<WatchFolderRunResult> run = run_watch_batch(folders.config(), kRunTime);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(read_file(home / ".profile"), "profile");
  EXPECT_EQ(read_file(home / "notes.json"), "notes");
  for (const char* name : {"s.qbo", "reconciliation-manifest.json"}) {
    SCOPED_TRACE(name);
    const auto status = std::filesystem::symlink_status(folders.output / name);
    // symlink_status does not follow links, so this checks that the name itself is now a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_regular_file(status));
  }
  EXPECT_EQ(read_file(folders.output / "reconciliation-manifest.json"),
            write_json(to_json(run.value().manifest), JsonStyle::kPretty));
}

// A page without text, so that acquisition goes on to OCR.
void write_scan_pdf(const std::filesystem::path& path) {
  testing::TestPdf pdf;
  pdf.add_page("q 1 0 0 1 0 0 cm Q");
  pdf.write(path);
}

// Prints the TSV of one recognised word after running `first`, a shell command.
std::string fake_tesseract(const ScratchFolder& root, const std::string& first) {
  return root
      .script("fake-tesseract",
              "#!/bin/sh\n" + first +
                  "\nprintf '5\\t1\\t1\\t1\\t1\\t1\\t0\\t0\\t9\\t9\\t90\\tword\\n'\n")
      .string();
}

// The listing is taken before any file is read: a file swapped for a link afterwards (here by
// the OCR of the file before it) must not lead the run to a statement outside the inbox.
TEST(WatchBatch, AFileSwappedForALinkAfterTheListingIsNotFollowed) {
  Folders folders;
  const std::filesystem::path outside = folders.root.folder("elsewhere") / "chase.pdf";
  copy_sample("chase-business-3p.pdf", outside);
  // "a-scan.pdf" sorts before "b.pdf", so its OCR runs, and swaps the second file for a link,
  // before that file is read.
  write_scan_pdf(folders.inbox / "a-scan.pdf");
  const std::filesystem::path swapped = folders.inbox / "b.pdf";
  copy_sample("chase-business-3p.pdf", swapped);
  WatchFolderConfig config = folders.config();
  config.tesseract_path =
      fake_tesseract(folders.root, "rm -f '" + swapped.string() + "' && ln -s '" +
                                       outside.string() + "' '" + swapped.string() + "'");

  const Result<WatchFolderRunResult> run = run_watch_batch(config, kRunTime);
  ASSERT_TRUE(run) << run.error();
  ASSERT_EQ(run.value().manifest.entries.size(), 2u);
  // Checks that the swap really happened, so a pass below is not an empty one.
  ASSERT_TRUE(std::filesystem::is_symlink(swapped));
  const ManifestEntry& entry = run.value().manifest.entries[1];
  EXPECT_EQ(entry.status, ManifestStatus::kError);
  // An empty digest means no bytes of the linked file were read.
  EXPECT_EQ(entry.source_sha256, "");
  EXPECT_EQ(entry.message, "Extraction failed: Failed to load PDF '" + swapped.string() +
                               "': the file is a symbolic link");
  // No export is written under the swapped file's stem.
  EXPECT_FALSE(std::filesystem::exists(folders.output / "b.qbo"));
}

// The file is read once: the bytes hashed for the manifest are the bytes parsed, even when the
// file changes while the run reads it (here while pdftoppm starts).
TEST(WatchBatch, TheDigestDescribesTheBytesThatWereRead) {
  Folders folders;
  const std::filesystem::path scan = folders.inbox / "scan.pdf";
  write_scan_pdf(scan);
  const std::string original = read_file(scan);
  const std::filesystem::path other = folders.root / "other.pdf";
  testing::write_text_pdf(other);
  const std::filesystem::path bin = folders.root.folder("bin");
  const std::filesystem::path rendered = folders.root / "rendered-sha256";
  // The fake pdftoppm first overwrites the inbox file with another PDF. It then hashes the input
  // it was given and runs the real pdftoppm.
  folders.root.script("bin/pdftoppm",
                      "#!/bin/sh\ncat '" + other.string() + "' > '" + scan.string() +
                          "'\nfor arg; do input=$last; last=$arg; done\n"  // input, then output
                          "sha256sum \"$input\" | cut -c1-64 > '" +
                          rendered.string() + "'\nexec /usr/bin/pdftoppm \"$@\"\n");
  // Puts bin first on PATH, so the run finds the fake pdftoppm.
  const testing::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");
  WatchFolderConfig config = folders.config();
  // ":" is the shell's no-op, so this fake tesseract only prints its word row.
  config.tesseract_path = fake_tesseract(folders.root, ":");

  const Result<WatchFolderRunResult> run = run_watch_batch(config, kRunTime);
  ASSERT_TRUE(run) << run.error();
  const ManifestEntry& entry = run.value().manifest.entries.at(0);
  // The tesseract engine name shows that the run went through OCR and so through pdftoppm.
  EXPECT_EQ(entry.extraction_engine, "tesseract_tsv");
  EXPECT_EQ(entry.source_sha256, to_hex(sha256(original)));
  // The file pdftoppm rendered has the manifest's digest, not the overwritten inbox bytes, so it
  // rendered the very bytes that were hashed.
  EXPECT_EQ(read_file(rendered), entry.source_sha256 + "\n");
}

// Every file is read under one limit, with its message in the entry; nothing beyond it is read.
TEST(WatchBatch, AFileBeyondTheSizeLimitIsAnErrorEntry) {
  Folders folders;
  const std::filesystem::path big = folders.inbox / "big.pdf";
  std::ofstream(big) << "%PDF-1.4\n";
  // One byte over the limit. A sparse file costs no disk space, and the check must fire without
  // reading the body.
  std::filesystem::resize_file(big, kMaxStatementFileBytes + 1);  // sparse
  const Result<WatchFolderRunResult> run = run_watch_batch(folders.config(), kRunTime);
  ASSERT_TRUE(run) << run.error();
  const ManifestEntry& entry = run.value().manifest.entries.at(0);
  EXPECT_EQ(entry.status, ManifestStatus::kError);
  // Empty, because the size check stops the file before any byte is hashed.
  EXPECT_EQ(entry.source_sha256, "");
  EXPECT_EQ(entry.message, "Extraction failed: Failed to load PDF '" + big.string() +
                               "': the file is larger than 1 GiB");
}

// The Watch Folder is given no password: a file that needs one is an error entry that says so,
// and the files beside it are read as usual.
TEST(WatchBatch, APasswordProtectedFileIsAnErrorEntrySayingSo) {
  Folders folders;
  const std::filesystem::path locked = folders.inbox / "a-locked.pdf";
  testing::write_password_protected_pdf(locked, "user-secret");
  copy_sample("chase-business-3p.pdf", folders.inbox / "b-chase.pdf");

  const Result<WatchFolderRunResult> run = run_watch_batch(folders.config(), kRunTime);
  ASSERT_TRUE(run) << run.error();
  const ReconciliationManifest& manifest = run.value().manifest;
  EXPECT_EQ(manifest.error_count, 1u);
  EXPECT_EQ(manifest.reconciled_count, 1u);
  const ManifestEntry& entry = manifest.entries.at(0);
  EXPECT_EQ(entry.status, ManifestStatus::kError);
  // A password-protected file is read and hashed before loading fails, unlike the oversized or
  // swapped file.
  EXPECT_EQ(entry.source_sha256, to_hex(sha256(read_file(locked))));
  EXPECT_EQ(entry.message, "Extraction failed: Failed to load PDF '" + locked.string() +
                               "': the file is password-protected and no password was given");
  EXPECT_TRUE(entry.exported_files.empty());
  // The other file is still reconciled and exported.
  EXPECT_EQ(sorted_entries(folders.output),
            (std::vector<std::string>{"b-chase.qbo", "b-chase_audit.xlsx",
                                      "reconciliation-manifest.json"}));
}

TEST(WatchBatch, AFailedExportKeepsTheFilesAlreadyWritten) {
  Folders folders;
  copy_sample("chase-business-3p.pdf", folders.inbox / "s.pdf");
  // A folder under the audit name makes the second export fail, after the qbo file has already
  // been written.
  std::filesystem::create_directories(folders.output / "s_audit.xlsx");
  ASSERT_FALSE(run_watch_batch(folders.config(), kRunTime));
  // The run fails, but the export written before the failure is left in place.
  EXPECT_GT(std::filesystem::file_size(folders.output / "s.qbo"), 0u);
}

}  // namespace
}  // namespace tallyvale
