// A ZIP archive (PKWARE APPNOTE) built in memory: stored or raw-DEFLATE entries with fixed
// time stamps and Unix permissions; no extra fields, comments, encryption or ZIP64.
#include "tallyvale/zip_writer.h"

#include <zlib.h>

#include <new>
#include <stdexcept>
#include <utility>

namespace tallyvale {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kVersionMadeBy = (3 << 8) | 45;  // Unix, APPNOTE 4.5
constexpr uint16_t kVersionNeeded = 20;             // 2.0: DEFLATE
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
// Leaves room for DEFLATE's worst-case growth below 4 GiB.
constexpr uint64_t kMaxEntrySize = 0xFF000000u;
constexpr int kRawDeflateWindowBits = -15;  // negative: no zlib header or trailer
constexpr int kDeflateMemLevel = 8;

void put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, static_cast<uint16_t>(value));
  put16(out, static_cast<uint16_t>(value >> 16));
}

void patch32(std::vector<uint8_t>& out, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put_bytes(std::vector<uint8_t>& out, std::string_view bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

const Bytef* bytes_of(std::string_view data) {
  return reinterpret_cast<const Bytef*>(data.data());
}

// Appends the raw DEFLATE stream of `data` and returns its length.
std::size_t append_deflated(std::vector<uint8_t>& out, std::string_view data) {
  z_stream stream{};
  if (deflateInit2(&stream, kZipDeflateLevel, Z_DEFLATED, kRawDeflateWindowBits, kDeflateMemLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();  // with fixed valid parameters only memory can be missing
  }
  const std::size_t start = out.size();
  stream.next_in = const_cast<Bytef*>(bytes_of(data));
  stream.avail_in = static_cast<uInt>(data.size());
  // The bound guarantees that one call with Z_FINISH completes the stream.
  const uLong bound = deflateBound(&stream, stream.avail_in);
  out.resize(start + bound);
  stream.next_out = out.data() + start;
  stream.avail_out = static_cast<uInt>(bound);
  const int status = deflate(&stream, Z_FINISH);
  const std::size_t written = bound - stream.avail_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("DEFLATE did not complete");
  out.resize(start + written);
  return written;
}

void put_common_fields(std::vector<uint8_t>& out, const ZipEntryOptions& options, uint32_t crc,
                       uint32_t compressed_size, uint32_t size, std::size_t name_length) {
  put16(out, kVersionNeeded);
  put16(out, 0);  // flags: sizes are known up front, names are ASCII
  put16(out, static_cast<uint16_t>(options.method));
  put16(out, options.dos_time);
  put16(out, options.dos_date);
  put32(out, crc);
  put32(out, compressed_size);
  put32(out, size);
  put16(out, static_cast<uint16_t>(name_length));
  put16(out, 0);  // extra field length
}

void check_fits(uint64_t value, uint64_t limit, const char* what) {
  if (value > limit) throw std::length_error(std::string("ZIP archive too large: ") + what);
}

}  // namespace

void ZipWriter::add(std::string_view name, std::string_view data, const ZipEntryOptions& options) {
  check_fits(entries_.size() + 1, 0xFFFF, "too many entries");
  check_fits(name.size(), 0xFFFF, "entry name too long");
  check_fits(data.size(), kMaxEntrySize, "entry too large");
  check_fits(out_.size(), kMax32, "archive too large");

  Entry entry{
      .name = std::string(name),
      .options = options,
      .crc = static_cast<uint32_t>(crc32(0L, bytes_of(data), static_cast<uInt>(data.size()))),
      .compressed_size = 0,
      .size = static_cast<uint32_t>(data.size()),
      .offset = static_cast<uint32_t>(out_.size()),
  };
  put32(out_, kLocalHeaderSignature);
  const std::size_t compressed_size_at = out_.size() + 14;
  put_common_fields(out_, options, entry.crc, 0, entry.size, name.size());
  put_bytes(out_, name);
  if (options.method == ZipMethod::kDeflate) {
    entry.compressed_size = static_cast<uint32_t>(append_deflated(out_, data));
  } else {
    put_bytes(out_, data);
    entry.compressed_size = entry.size;
  }
  patch32(out_, compressed_size_at, entry.compressed_size);
  entries_.push_back(std::move(entry));
}

std::vector<uint8_t> ZipWriter::finish() {
  check_fits(out_.size(), kMax32, "archive too large");
  const uint32_t directory_offset = static_cast<uint32_t>(out_.size());
  for (const Entry& entry : entries_) {
    put32(out_, kCentralHeaderSignature);
    put16(out_, kVersionMadeBy);
    put_common_fields(out_, entry.options, entry.crc, entry.compressed_size, entry.size,
                      entry.name.size());
    put16(out_, 0);                                        // comment length
    put16(out_, 0);                                        // disk number
    put16(out_, 0);                                        // internal attributes
    put32(out_, uint32_t{entry.options.unix_mode} << 16);  // external: Unix mode in the high half
    put32(out_, entry.offset);
    put_bytes(out_, entry.name);
  }
  check_fits(out_.size(), kMax32, "archive too large");
  const uint32_t directory_size = static_cast<uint32_t>(out_.size() - directory_offset);
  put32(out_, kEndSignature);
  put16(out_, 0);  // this disk
  put16(out_, 0);  // disk of the central directory
  put16(out_, static_cast<uint16_t>(entries_.size()));
  put16(out_, static_cast<uint16_t>(entries_.size()));
  put32(out_, directory_size);
  put32(out_, directory_offset);
  put16(out_, 0);  // archive comment length
  entries_.clear();
  return std::exchange(out_, {});
}

}  // namespace tallyvale
