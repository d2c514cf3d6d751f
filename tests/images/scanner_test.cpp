/*
 * Tests the digit scanners and small string helpers. GetDecNum and GetHexNum read up to maxScan
 * digits from the front of a string into a value checked against limits, optionally removing what
 * they read. Each case records the expected result, value and remaining text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "images/conversions.h"

namespace trivane {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct ScanCase {
  bool hex;
  std::u16string source;
  std::uint8_t maxScan;
  bool remove;
  bool breakIfErr;
  std::int32_t limitL, limitH;
  bool ok;
  std::int32_t value;
  std::u16string rest;
};

class GetNumCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(GetNumCases, Scans) {
  const ScanCase& c = GetParam();
  std::u16string source = c.source;
  // Starting from -777 shows the scanners always write the value: 0 when nothing valid was read or
  // the number passes the int32 range, and the number itself when only the limits reject it.
  std::int32_t value = -777;
  const bool ok =
      c.hex ? GetHexNum(source, value, c.maxScan, c.remove, c.breakIfErr, c.limitL, c.limitH)
            : GetDecNum(source, value, c.maxScan, c.remove, c.breakIfErr, c.limitL, c.limitH);
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(source, c.rest);
}

// 254 zeros and a 1 fill maxScan 255 exactly, so the scan succeeds with value 1; 300 nines pass
// the int32 range and must fail without overflowing.
const std::u16string kLongZeros = std::u16string(254, u'0') + u"1";
const std::u16string kLongNines = std::u16string(300, u'9');

// With breakIfErr false, a non-digit before maxScan digits fails and keeps the text ("123abc" with
// maxScan 5), while reaching maxScan first succeeds; with it true the scan stops at the non-digit.
// A sign or space is not read, and an out-of-limit number fails and keeps the text.
INSTANTIATE_TEST_SUITE_P(
    Decimal, GetNumCases,
    ::testing::Values(
        ScanCase{false, u"123abc", 5, true, true, 0, 999, true, 123, u"abc"},
        ScanCase{false, u"123abc", 5, true, false, 0, 999, false, 0, u"123abc"},
        ScanCase{false, u"123abc", 3, true, false, 0, 999, true, 123, u"abc"},
        ScanCase{false, u"123", 5, false, false, 0, 999, true, 123, u"123"},
        ScanCase{false, u"12", 200, true, false, 0, 999, true, 12, u""},
        ScanCase{false, u"", 5, true, true, 0, 999, false, 0, u""},
        ScanCase{false, u"5", 0, true, true, 0, 999, false, 0, u"5"},
        ScanCase{false, u"abc", 5, true, true, 0, 999, false, 0, u"abc"},
        ScanCase{false, u"-5", 5, true, true, kMin, kMax, false, 0, u"-5"},
        ScanCase{false, u" 5", 5, true, true, kMin, kMax, false, 0, u" 5"},
        ScanCase{false, u"1000", 4, true, true, 0, 999, false, 1000, u"1000"},
        ScanCase{false, u"5", 1, true, true, 10, 20, false, 5, u"5"},
        ScanCase{false, u"2147483647x", 12, true, true, kMin, kMax, true, kMax, u"x"},
        ScanCase{false, u"2147483648", 12, true, true, kMin, kMax, false, 0, u"2147483648"},
        // Long digit runs neither overflow nor lose the BreakIfErr rules.
        ScanCase{false, kLongZeros, 255, true, false, 0, 9, true, 1, u""},
        ScanCase{false, kLongNines, 255, true, true, kMin, kMax, false, 0, kLongNines},
        ScanCase{false, u"99999999999x", 255, true, false, kMin, kMax, false, 0, u"99999999999x"}));

// "0x10" yields only the leading 0 because x is not a hex digit, and 80000000 is refused as beyond
// int32 rather than read as negative.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, GetNumCases,
    ::testing::Values(ScanCase{true, u"1aF", 3, true, true, 0, 0xFFF, true, 0x1AF, u""},
                      ScanCase{true, u"fg", 2, true, true, 0, 255, true, 15, u"g"},
                      ScanCase{true, u"fg", 2, true, false, 0, 255, false, 0, u"fg"},
                      ScanCase{true, u"0x10", 4, true, true, 0, 255, true, 0, u"x10"},
                      ScanCase{true, u"7FFFFFFF", 8, true, true, kMin, kMax, true, kMax, u""},
                      ScanCase{true, u"80000000", 8, true, true, kMin, kMax, false, 0, u"80000000"},
                      ScanCase{true, u"100", 3, true, true, 0, 255, false, 256, u"100"}));

TEST(DigitTests, DecimalAndHexadecimal) {
  // Every code unit below 0x200 is checked, so letters past f and Latin-1 characters must not
  // count as digits.
  for (char16_t c = 0; c < 0x200; ++c) {
    const bool dec = c >= u'0' && c <= u'9';
    const bool hex = dec || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    EXPECT_EQ(IsDecNum(c), dec) << static_cast<int>(c);
    EXPECT_EQ(IsHexNum(c), hex) << static_cast<int>(c);
  }
  EXPECT_FALSE(IsDecNum(u'\uFF11'));  // full-width digit one
}

TEST(CheckAndDelChar, DeletesFirstOccurrenceAtLocation) {
  struct Case {
    const char16_t* source;
    char16_t test;
    std::int32_t location;
    bool ok;
    const char16_t* rest;
  };
  // Only the first occurrence counts: it is deleted if it sits at the 1-based location, or
  // wherever it is when location is 0. So "a=b=c" at 4 fails even though a second '=' is there,
  // and a negative location fails.
  const Case cases[] = {
      {u"a=b", u'=', 2, true, u"ab"},       {u"a=b", u'=', 1, false, u"a=b"},
      {u"a=b", u'=', 0, true, u"ab"},       {u"=ab", u'=', 1, true, u"ab"},
      {u"a=b=c", u'=', 4, false, u"a=b=c"}, {u"ab", u'=', 0, false, u"ab"},
      {u"", u'=', 0, false, u""},           {u"a=b", u'=', -1, false, u"a=b"},
  };
  for (const Case& c : cases) {
    std::u16string source = c.source;
    EXPECT_EQ(CheckAndDelChar(source, c.test, c.location), c.ok)
        << testing::PrintToString(std::u16string(c.source)) << " at " << c.location;
    EXPECT_EQ(source, c.rest);
  }
}

TEST(Lines, SplitAtCrLfOnly) {
  struct Case {
    const char16_t* source;
    const char16_t* first;
    const char16_t* rest;
  };
  // A lone LF or CR does not end a line, and DelLine removes the first line together with its
  // CRLF.
  const Case cases[] = {
      {u"ab\r\ncd", u"ab", u"cd"},
      {u"ab", u"ab", u""},
      {u"ab\r\ncd\r\nef", u"ab", u"cd\r\nef"},
      {u"ab\ncd", u"ab\ncd", u""},
      {u"ab\r", u"ab\r", u""},
      {u"\r\nx", u"", u"x"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetLine(c.source), c.first);
    std::u16string source = c.source;
    DelLine(source);
    EXPECT_EQ(source, c.rest);
  }
}

}  // namespace
}  // namespace trivane
