// Reads back a ZIP archive in tests: every header field of every entry and its inflated data,
// so that tests check the archive as a reader sees it.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tallyvale::testing {

// One entry as both headers describe it. Tests compare the local_ copies against the central
// fields to check that the writer repeats them.
struct ZipEntryRecord {
  // Central directory fields.
  uint16_t version_made_by = 0;
  uint16_t version_needed = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint32_t crc = 0;
  uint32_t compressed_size = 0;
  uint32_t size = 0;
  uint16_t extra_length = 0;
  uint16_t comment_length = 0;
  uint32_t external_attributes = 0;
  uint32_t offset = 0;
  std::string name;
  // Local header fields that must repeat the central ones.
  uint16_t local_method = 0;
  uint32_t local_crc = 0;
  uint32_t local_compressed_size = 0;
  uint32_t local_size = 0;
  uint16_t local_extra_length = 0;
  std::string data;  // inflated
};

struct ZipArchive {
  std::vector<ZipEntryRecord> entries;
  uint16_t comment_length = 0;
};

// Reads a little-endian value and throws rather than reading past the buffer.
inline uint16_t read16(const std::vector<uint8_t>& b, std::size_t at) {
  if (at + 2 > b.size()) throw std::runtime_error("read past the end");
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Built from two read16 calls, so the bounds check covers all four bytes.
inline uint32_t read32(const std::vector<uint8_t>& b, std::size_t at) {
  return read16(b, at) | (static_cast<uint32_t>(read16(b, at + 2)) << 16);
}

// windowBits -15 selects raw DEFLATE with no zlib header, as ZIP stores it. A single Z_FINISH call
// into a buffer of exactly the expected size must end the stream, consume all input and fill all
// output. Data that inflates shorter or longer than the header's size therefore throws.
inline std::string inflate_raw(const uint8_t* data, std::size_t size, std::size_t expected) {
  std::string out(expected, '\0');
  z_stream stream{};
  if (inflateInit2(&stream, -15) != Z_OK) throw std::runtime_error("inflateInit2");
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  const bool complete = status == Z_STREAM_END && stream.avail_in == 0 && stream.avail_out == 0;
  inflateEnd(&stream);
  if (!complete) throw std::runtime_error("inflate failed or sizes differ");
  return out;
}

inline ZipArchive read_zip(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 22) throw std::runtime_error("too short for an end record");
  // The end record is taken as the last 22 bytes. An archive with a comment would miss the
  // signature and throw.
  const std::size_t end = bytes.size() - 22;  // no archive comment expected
  if (read32(bytes, end) != 0x06054b50) throw std::runtime_error("no end record");
  ZipArchive archive;
  const uint16_t count = read16(bytes, end + 10);
  // The disk's entry count must equal the total, since a single-disk archive is assumed.
  if (read16(bytes, end + 8) != count) throw std::runtime_error("entry counts differ");
  const uint32_t directory_size = read32(bytes, end + 12);
  std::size_t at = read32(bytes, end + 16);
  // The central directory must sit directly before the end record with no gap.
  if (at + directory_size != end)
    throw std::runtime_error("directory does not end at the end record");
  archive.comment_length = read16(bytes, end + 20);
  for (uint16_t i = 0; i < count; ++i) {
    if (read32(bytes, at) != 0x02014b50) throw std::runtime_error("bad central header");
    ZipEntryRecord e;
    e.version_made_by = read16(bytes, at + 4);
    e.version_needed = read16(bytes, at + 6);
    e.flags = read16(bytes, at + 8);
    e.method = read16(bytes, at + 10);
    e.dos_time = read16(bytes, at + 12);
    e.dos_date = read16(bytes, at + 14);
    e.crc = read32(bytes, at + 16);
    e.compressed_size = read32(bytes, at + 20);
    e.size = read32(bytes, at + 24);
    const uint16_t name_length = read16(bytes, at + 28);
    e.extra_length = read16(bytes, at + 30);
    e.comment_length = read16(bytes, at + 32);
    e.external_attributes = read32(bytes, at + 38);
    e.offset = read32(bytes, at + 42);
    e.name.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at + 46),
                  bytes.begin() + static_cast<std::ptrdiff_t>(at + 46 + name_length));
    // Skips past the name, extra field and comment to the next central header.
    at += 46 + name_length + e.extra_length + e.comment_length;

    const std::size_t local = e.offset;
    if (read32(bytes, local) != 0x04034b50) throw std::runtime_error("bad local header");
    e.local_method = read16(bytes, local + 8);
    e.local_crc = read32(bytes, local + 14);
    e.local_compressed_size = read32(bytes, local + 18);
    e.local_size = read32(bytes, local + 22);
    const uint16_t local_name_length = read16(bytes, local + 26);
    e.local_extra_length = read16(bytes, local + 28);
    // The local header's own name and extra lengths locate the data, since they need not match the
    // central ones.
    const std::size_t data_at = local + 30 + local_name_length + e.local_extra_length;
    if (data_at + e.compressed_size > bytes.size()) throw std::runtime_error("data past the end");
    if (e.method == 8) {
      // Method 8 is inflated to the central size. Any other method is copied as stored bytes.
      e.data = inflate_raw(bytes.data() + data_at, e.compressed_size, e.size);
    } else {
      e.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(data_at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(data_at + e.compressed_size));
    }
    // The CRC is computed over the decoded data and checked only against the central value. Tests
    // compare local_crc themselves.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    if (crc != e.crc) throw std::runtime_error("CRC mismatch in " + e.name);
    archive.entries.push_back(std::move(e));
  }
  return archive;
}

}  // namespace tallyvale::testing
