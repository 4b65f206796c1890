// Tests for the facts read out of a description: payee cuts, check numbers and references.
#include "tallyvale/description_fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tallyvale {
namespace {

TEST(Payee, CutsAtTheFirstMarkerPastTheStart) {
  struct Case {
    std::string description;
    std::string expected;
  };
  const Case cases[] = {
      {"ACH PAYMENT - ACME CORP PPD ID: 123", "ACH PAYMENT"},
      {"X - ACME CORP", "X - ACME CORP"},  // a marker at byte 0 to 2 does not cut
      {"AB - CD", "AB - CD"},              // byte 2
      {"ABC - CD", "ABC"},                 // byte 3
      // Markers apply in table order to the text kept so far: " ID: " cuts before " PPD " can.
      {"PAYROLL ADP PPD ID: 9911", "PAYROLL ADP PPD"},
      {"PAYROLL ADP PPD 9911", "PAYROLL ADP"},
      {"Wire ref 12 REF 99", "Wire ref 12"},  // markers are case-sensitive
      {"ONLINE TRANSFER TO SAVINGS ACCOUNT NUMBER 12345", "ONLINE TRANSFER TO SAVINGS ACCOU"},
      {"ONLINE TRANSFER TO SAVINGS ACCT 123", "ONLINE TRANSFER TO SAVINGS ACCT"},
      {"CAF\xC3\x89 CAF\xC3\x89 CAF\xC3\x89 CAF\xC3\x89 CAF\xC3\x89 CAF\xC3\x89 CAF\xC3\x89",
       "CAF\xC3\x89 CAF\xC3\x89 CAF\xC3\x89 CAF\xC3\x89 CAF\xC3\x89 CAF\xC3\x89 CA"},
      {"  SHORT  ", "SHORT"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(payee_from_description(c.description), c.expected);
  }
}

TEST(CheckNumber, ThreeToEightDigitsAfterAMarker) {
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"CHECK # 1043", "1043"},
      {"CHECK #12", std::nullopt},
      {"CHK #123456789", std::nullopt},
      {"Check No. 20045", "20045"},
      {"CHECK 774 DEPOSITED", "774"},
      {"CHK #12 CHECK 555", "555"},           // a failing marker gives way to the next one
      {"CHECK #12 CHECK 555", std::nullopt},  // only each marker's first occurrence counts
      {"Checkcard 1234", std::nullopt},
      {"CHECK #\xC2\xA0"
       "12345",
       "12345"},  // no-break space is white space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(extract_check_number(c.text), c.expected);
  }
}

TEST(Reference, FourOrMoreTokenCharactersAsPrinted) {
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"REF #A1B2C3 ORIG CO NAME:ACME", "A1B2C3"},
      {"Trace: 0210-0002_7 next", "0210-0002_7"},
      {"ID: abc", std::nullopt},
      {"PPD ID: 9911", "9911"},
      {"conf #  XY12Z", "XY12Z"},
      {"no marker here", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(extract_reference(c.text), c.expected);
  }
}

}  // namespace
}  // namespace tallyvale
