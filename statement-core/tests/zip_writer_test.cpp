/*
 * Tests the ZIP writer by reading each archive back with the test reader. Every entry must carry
 * the writer's fixed header fields, DEFLATE must really shrink repetitive data, equal inputs must
 * give equal bytes, and an empty archive must be only the end record.
 */
#include "tallyvale/zip_writer.h"

#include <gtest/gtest.h>

#include "zip_reader.h"

namespace tallyvale {
namespace {

using testing::read_zip;

TEST(ZipWriter, WritesTheFixedHeaderFieldsForEveryEntry) {
  ZipWriter zip;
  const std::string big(100000, 'x');
  zip.add("a.xml", "<a/>");
  zip.add("dir/b.txt", big);
  zip.add("empty", "");
  // Options override the defaults. The Unix mode 0100600 ends up in the high 16 bits of the
  // external attributes, as 0x81800000.
  zip.add("stored.bin", "raw",
          ZipEntryOptions{.method = ZipMethod::kStored,
                          .dos_time = 0x6000,
                          .dos_date = 0x5821,
                          .unix_mode = 0100600});
  const std::vector<uint8_t> bytes = zip.finish();
  const testing::ZipArchive archive = read_zip(bytes);

  struct Expected {
    std::string name;
    std::string data;
    uint16_t method;
    uint16_t time;
    uint16_t date;
    uint32_t attributes;
  };
  // The first three entries show the defaults. The fourth shows its options carried into both the
  // central and the local header.
  const Expected expected[] = {
      {"a.xml", "<a/>", 8, 0, 0x0021, 0x81A40000},
      {"dir/b.txt", big, 8, 0, 0x0021, 0x81A40000},
      {"empty", "", 8, 0, 0x0021, 0x81A40000},
      {"stored.bin", "raw", 0, 0x6000, 0x5821, 0x81800000},
  };
  ASSERT_EQ(archive.entries.size(), std::size(expected));
  EXPECT_EQ(archive.comment_length, 0);
  for (std::size_t i = 0; i < archive.entries.size(); ++i) {
    const testing::ZipEntryRecord& e = archive.entries[i];
    const Expected& x = expected[i];
    SCOPED_TRACE(x.name);
    EXPECT_EQ(e.name, x.name);  // central directory in the order of adding
    EXPECT_EQ(e.data, x.data);
    EXPECT_EQ(e.method, x.method);
    EXPECT_EQ(e.local_method, x.method);
    EXPECT_EQ(e.dos_time, x.time);
    EXPECT_EQ(e.dos_date, x.date);
    EXPECT_EQ(e.external_attributes, x.attributes);
    EXPECT_EQ(e.version_made_by, 0x032D);  // Unix, 4.5
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(e.extra_length, 0);
    EXPECT_EQ(e.local_extra_length, 0);
    EXPECT_EQ(e.comment_length, 0);
    EXPECT_EQ(e.local_crc, e.crc);
    EXPECT_EQ(e.local_size, e.size);
    EXPECT_EQ(e.local_compressed_size, e.compressed_size);
  }
  // 100000 repeated bytes must compress to under 1000, which proves the data was not stored.
  EXPECT_LT(archive.entries[1].compressed_size, 1000u);  // DEFLATE really compresses
}

TEST(ZipWriter, SameEntriesGiveTheSameBytes) {
  const auto build = [] {
    ZipWriter zip;
    zip.add("one", "first entry");
    zip.add("two", std::string(5000, 'z'));
    return zip.finish();
  };
  // No timestamps or other varying input reach the output, so two builds match byte for byte.
  EXPECT_EQ(build(), build());
}

TEST(ZipWriter, EmptyArchiveIsOnlyTheEndRecord) {
  ZipWriter zip;
  const std::vector<uint8_t> bytes = zip.finish();
  // The end-record signature followed by zero counts, size, offset and comment length: 22 bytes in
  // all.
  const std::vector<uint8_t> end_record = {0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0,
                                           0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, end_record);
}

}  // namespace
}  // namespace tallyvale
