/*
 * Checks bytes as UTF-8, copying each well-formed sequence unchanged and writing one U+FFFD for
 * each run that fails. lead_byte tells, for each lead byte, how many continuation bytes follow and
 * the narrower range allowed for the first; decode_utf8_lossy checks these and moves past every
 * byte it looked at.
 */
#include "lossy_utf8.h"

namespace tallyvale {

namespace {

struct LeadByte {
  int continuation_count;
  unsigned char second_min;  // the second byte's range excludes overlong forms and surrogates
  unsigned char second_max;
};

// Nothing (a count of -1) for bytes that cannot start a sequence.
LeadByte lead_byte(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  if (b == 0xED) return {2, 0x80, 0x9F};
  // ED falls in this range too, so it must be tested above, before its narrower limit is lost.
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {-1, 0, 0};
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    const LeadByte lead = lead_byte(b);
    std::size_t end = i + 1;
    // Stray continuation bytes and invalid leads skip the loop, so each becomes its own U+FFFD.
    bool valid = lead.continuation_count > 0;
    for (int k = 0; valid && k < lead.continuation_count; ++k) {
      if (end >= bytes.size()) {
        valid = false;
        break;
      }
      const auto c = static_cast<unsigned char>(bytes[end]);
      const unsigned char min = k == 0 ? lead.second_min : 0x80;
      const unsigned char max = k == 0 ? lead.second_max : 0xBF;
      if (c < min || c > max) {
        valid = false;
        break;
      }
      ++end;
    }
    if (valid) {
      out.append(bytes.substr(i, end - i));
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
    }
    // The bad byte is not consumed: for E2 82 41 one U+FFFD is written, then 41 is read as 'A'.
    i = end;
  }
  return out;
}

}  // namespace tallyvale
