/*
 * Gives each transaction an identifier hashed with SHA-256 from its date, amount in cents and
 * normalized description, plus an occurrence count. The count keeps identical rows in one list
 * distinct. assign_fitids overwrites fitid in list order, so the n-th duplicate always gets the
 * same id whichever row it is.
 */
#include "tallyvale/fitid.h"

#include <unordered_map>

#include "tallyvale/sha256.h"

namespace tallyvale {

std::string normalized_description(std::string_view description) {
  std::string out;
  out.reserve(description.size());
  for (char c : description) {
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    const bool keep =
        upper == ' ' || (upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9');
    if (keep) out.push_back(upper);
  }
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // Inner runs of spaces stay: "a, b" gives "A B", but "a - b" gives "A  B".
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

void assign_fitids(std::vector<Transaction>& transactions) {
  // Occurrences of each key so far: the n-th identical row hashes with |n.
  std::unordered_map<std::string, std::size_t> seen;
  for (Transaction& tx : transactions) {
    std::string key = tx.date + '|' + std::to_string(tx.amount_cents) + '|' +
                      normalized_description(tx.description);
    const std::size_t n = ++seen[key];
    const Sha256Digest digest = sha256(key + '|' + std::to_string(n));
    // Ten digest bytes become 20 upper-case hex digits after "TV", 22 characters in all.
    tx.fitid = "TV" + to_hex(std::span(digest).first(10), HexCase::kUpper);
  }
}

}  // namespace tallyvale
