/*
 * Checks the SHA-256 helper against fixed digests in lower and upper hex. Also checks the
 * description normalization and assign_fitids. Identical rows are told apart by their order among
 * themselves, not by their index in the list, so an unlike row placed between them leaves their
 * identifiers unchanged.
 */
#include "tallyvale/fitid.h"

#include <gtest/gtest.h>

#include "statement_builder.h"
#include "tallyvale/sha256.h"

namespace tallyvale {
namespace {

TEST(Sha256, MatchesKnownDigests) {
  const Sha256Digest empty = sha256("");
  EXPECT_EQ(to_hex(empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(to_hex(sha256("abc"), HexCase::kUpper),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST(NormalizedDescription, KeepsSpacesLettersAndDigitsUpperCased) {
  EXPECT_EQ(normalized_description("Amazon Web Services!"), "AMAZON WEB SERVICES");
  // Non-ASCII letters and punctuation are dropped, the ends are trimmed and letters are
  // upper-cased, so the accented letter and the slash vanish.
  EXPECT_EQ(normalized_description("  #Caf\u00e9 12/05 "), "CAF 1205");
  EXPECT_EQ(normalized_description("--"), "");
}

TEST(AssignFitids, IdenticalRowsGetDifferentStableIdentifiers) {
  std::vector<Transaction> rows(2, testing::make_transaction(-4500));
  for (Transaction& tx : rows)
    tx.description = "Amazon Web Services!";
  assign_fitids(rows);
  EXPECT_EQ(rows[0].fitid, "TVCD1280AB73675305C8F6");
  EXPECT_EQ(rows[1].fitid, "TVCDBB8668CEA3A1B702F3");

  // A different row in between does not shift the count of the identical ones.
  std::vector<Transaction> mixed = {rows[0], testing::make_transaction(100), rows[1]};
  assign_fitids(mixed);
  EXPECT_EQ(mixed[0].fitid, "TVCD1280AB73675305C8F6");
  EXPECT_EQ(mixed[2].fitid, "TVCDBB8668CEA3A1B702F3");
  // The unlike row gets an identifier of the same 22-character length.
  EXPECT_EQ(mixed[1].fitid.size(), 22u);
}

}  // namespace
}  // namespace tallyvale
