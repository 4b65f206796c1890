// A ZIP archive (PKWARE APPNOTE) built in memory: stored or raw-DEFLATE entries with fixed
// time stamps and Unix permissions; no extra fields, comments, encryption or ZIP64.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvale {

enum class ZipMethod : uint16_t { kStored = 0, kDeflate = 8 };

struct ZipEntryOptions {
  ZipMethod method = ZipMethod::kDeflate;
  uint16_t dos_time = 0x0000;    // 00:00:00
  uint16_t dos_date = 0x0021;    // 1980-01-01
  uint16_t unix_mode = 0100644;  // regular file, rw-r--r--
};

// Fixed, so every build of the engine writes the same bytes. Level 5 keeps a 12 000-row
// workbook within 8% of zip -9 at two thirds of level 6's time (bench/xlsx_vs_zip9.sh).
inline constexpr int kZipDeflateLevel = 5;

class ZipWriter {
 public:
  // Appends one entry. Throws std::length_error when the entry or the archive outgrows what a
  // ZIP without ZIP64 can describe (4 GiB, 65535 entries).
  void add(std::string_view name, std::string_view data, const ZipEntryOptions& options = {});

  // Appends the central directory (entries in the order added) and the end record, and returns
  // the archive; the writer is empty afterwards.
  std::vector<uint8_t> finish();

 private:
  struct Entry {
    std::string name;
    ZipEntryOptions options;
    uint32_t crc = 0;
    uint32_t compressed_size = 0;
    uint32_t size = 0;
    uint32_t offset = 0;
  };

  std::vector<uint8_t> out_;
  std::vector<Entry> entries_;
};

}  // namespace tallyvale
