/*
 * Checks the text conversions for IPv4 addresses, MAC addresses and bit lists. Each formatter is
 * compared with fixed text. Each parser runs on a table of inputs, with its destination prefilled
 * with a marker, so the test sees both the result and which leading groups were stored before a
 * failure. The round-trip tests format and then parse, and expect the original bytes back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "images/conversions.h"

namespace trivane {
namespace {

TEST(Array4ToIp, DottedDecimal) {
  // Groups are written in plain decimal with no zero padding, so 0 prints as "0".
  EXPECT_EQ(Array4ToIp(std::array<std::uint8_t, 4>{10, 0, 0, 1}), u"10.0.0.1");
  EXPECT_EQ(Array4ToIp(std::array<std::uint8_t, 4>{255, 255, 0, 100}), u"255.255.0.100");
}

struct IpCase {
  const char16_t* text;
  bool ok;
  std::array<std::uint8_t, 4> bytes;  // destination afterwards; it starts as 0xAA
};

class StrIpToArrayCases : public ::testing::TestWithParam<IpCase> {};

// The 0xAA fill shows exactly which bytes the parser wrote before it stopped.
TEST_P(StrIpToArrayCases, ParsesOrStoresLeadingGroups) {
  const IpCase& c = GetParam();
  std::array<std::uint8_t, 4> dest;
  dest.fill(0xAA);
  EXPECT_EQ(StrIpToArray(c.text, dest), c.ok);
  EXPECT_EQ(dest, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, StrIpToArrayCases,
                         ::testing::Values(IpCase{u"10.0.0.1", true, {10, 0, 0, 1}},
                                           IpCase{u"10.0.0.1x", true, {10, 0, 0, 1}},
                                           IpCase{u"192.168.000.255", true, {192, 168, 0, 255}},
                                           IpCase{u"10.0.0", false, {10, 0, 0, 0xAA}},
                                           IpCase{u"10.0.0.256", false, {10, 0, 0, 0xAA}},
                                           IpCase{u"1..2.3", false, {1, 0xAA, 0xAA, 0xAA}},
                                           IpCase{u"1234.1.1.1", false, {123, 0xAA, 0xAA, 0xAA}},
                                           IpCase{u" 1.2.3.4", false, {0xAA, 0xAA, 0xAA, 0xAA}},
                                           IpCase{u"", false, {0xAA, 0xAA, 0xAA, 0xAA}}));

// Checks 0 and 255 in every position, plus a mix of widths, to confirm that formatting and parsing
// agree.
TEST(IpRoundTrip, BoundaryBytes) {
  for (const std::array<std::uint8_t, 4> ip :
       {std::array<std::uint8_t, 4>{0, 0, 0, 0}, {255, 255, 255, 255}, {1, 10, 100, 200}}) {
    std::array<std::uint8_t, 4> back{};
    ASSERT_TRUE(StrIpToArray(Array4ToIp(ip), back));
    EXPECT_EQ(back, ip);
  }
}

TEST(Array6ToMac, UpperCaseHexPairs) {
  EXPECT_EQ(Array6ToMac(std::array<std::uint8_t, 6>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}),
            u"00-1A-2B-3C-4D-5E");
}

struct MacCase {
  const char16_t* text;
  bool ok;
  std::array<std::uint8_t, 6> bytes;  // destination afterwards; it starts as 0xAA
};

class StrMacToArrayCases : public ::testing::TestWithParam<MacCase> {};

TEST_P(StrMacToArrayCases, ParsesOrStoresLeadingGroups) {
  const MacCase& c = GetParam();
  std::array<std::uint8_t, 6> dest;
  dest.fill(0xAA);
  EXPECT_EQ(StrMacToArray(c.text, dest), c.ok);
  EXPECT_EQ(dest, c.bytes);
}

// Hex digits may be in either case. Inner groups need two digits and '-' between them. The last
// group may have one digit only when nothing follows it, and a character other than a digit right
// after a one-digit last group fails. Trailing text after a full last pair is ignored. A failure
// keeps the groups stored before it.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrMacToArrayCases,
    ::testing::Values(MacCase{u"00-1a-2B-03-04-05", true, {0x00, 0x1A, 0x2B, 0x03, 0x04, 0x05}},
                      MacCase{u"00-1A-2B-03-04-5", true, {0x00, 0x1A, 0x2B, 0x03, 0x04, 0x05}},
                      MacCase{u"FF-FF-FF-FF-FF-FFzz", true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                      MacCase{u"0-1A-2B-03-04-05", false, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
                      MacCase{u"00-1A-2B-03-04-5x", false, {0x00, 0x1A, 0x2B, 0x03, 0x04, 0xAA}},
                      MacCase{u"00-1A-2-03-04-05", false, {0x00, 0x1A, 0xAA, 0xAA, 0xAA, 0xAA}},
                      MacCase{u"00:1A:2B:03:04:05", false, {0x00, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
                      MacCase{u"00-1A-2B-03-04", false, {0x00, 0x1A, 0x2B, 0x03, 0x04, 0xAA}}));

// Each set bit is written as its index, highest first: 0xA4 is 1010 0100, which gives bits 7, 5
// and 2, so "752".
TEST(ByteToBits, ListsSetBitsFromHighest) {
  EXPECT_EQ(ByteToBits(0x81), u"70");
  EXPECT_EQ(ByteToBits(0xA4), u"752");
  EXPECT_EQ(ByteToBits(0x00), u"");
  EXPECT_EQ(ByteToBits(0xFF), u"76543210");
}

TEST(StrBitsToByte, AcceptsOnlyDigitsZeroToSeven) {
  struct Case {
    const char16_t* text;
    bool ok;
    std::uint8_t value;
  };
  // Digits may come in any order and may repeat, so "07", "70" and "0077" all give 0x81. Empty
  // text gives 0 with success. Any character outside 0-7 fails and leaves the 0x55 in dest
  // untouched.
  const Case cases[] = {{u"07", true, 0x81},  {u"70", true, 0x81}, {u"0077", true, 0x81},
                        {u"", true, 0x00},    {u"8", false, 0x55}, {u"1 2", false, 0x55},
                        {u"12a", false, 0x55}};
  for (const Case& c : cases) {
    std::uint8_t dest = 0x55;
    EXPECT_EQ(StrBitsToByte(c.text, &dest), c.ok) << testing::PrintToString(std::u16string(c.text));
    EXPECT_EQ(dest, c.value);
  }
  // A null destination is refused rather than written.
  EXPECT_FALSE(StrBitsToByte(u"1", nullptr));
}

// Covers all 256 values, so every bit pattern survives formatting followed by parsing.
TEST(BitsRoundTrip, EveryByte) {
  for (int b = 0; b < 256; ++b) {
    std::uint8_t back = 0;
    ASSERT_TRUE(StrBitsToByte(ByteToBits(static_cast<std::uint8_t>(b)), &back));
    EXPECT_EQ(back, b);
  }
}

}  // namespace
}  // namespace trivane
