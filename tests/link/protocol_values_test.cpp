// Worked values of the wire protocol: CRCs, password hash, circuit names, fixed-point values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "link/checksum.h"
#include "link/fixed_point.h"
#include "link/frame.h"

namespace trivane {
namespace {

// Turns ASCII text into its bytes, one per character, with no terminator.
std::vector<std::uint8_t> Bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

// The aligned form reads whole 4-byte words only. The unaligned form also folds in a last partial
// group.
TEST(Crc, WorkedValues) {
  EXPECT_EQ(CalcCrcST32_Al4(Bytes("abcd")), 0xA62F1C36u);
  EXPECT_EQ(CalcCrc32UnAligned(Bytes("abcd")), 0xC2B3CCB4u);
  EXPECT_EQ(CalcCrc32UnAligned(Bytes("abc")), 0x7D127CFFu);
  // Trailing bytes that do not fill a word are ignored by the aligned form only.
  EXPECT_EQ(CalcCrcST32_Al4(Bytes("abc")), 0xFFFFFFFFu);
  // Seven bytes hold one full word; the three bytes left over change nothing.
  EXPECT_EQ(CalcCrcST32_Al4(Bytes("abcdXYZ")), CalcCrcST32_Al4(Bytes("abcd")));
  // Empty input to the unaligned form gives the same value as "abc" does in the aligned form,
  // where all three bytes are ignored.
  EXPECT_EQ(CalcCrc32UnAligned({}), 0xFFFFFFFFu);
  // The unaligned form pads a short last group with zeros in its low positions.
  EXPECT_EQ(CalcCrc32UnAligned(Bytes("abc")),
            CalcCrc32UnAligned(std::vector<std::uint8_t>{'a', 'b', 'c', 0}));
}

// The password is cut or zero-padded to 16 bytes, and the aligned CRC of those bytes is the hash.
TEST(PassHash, OnlyTheFirstSixteenCharactersCount) {
  EXPECT_EQ(HashPassCalc(u"0123456789abcdef"), HashPassCalc(u"0123456789abcdefX"));
  EXPECT_NE(HashPassCalc(u"0123456789abcdef"), HashPassCalc(u"0123456789abcdeX"));
  const std::vector<std::uint8_t> zeros(16, 0);
  EXPECT_EQ(HashPassCalc(u""), CalcCrcST32_Al4(zeros));
  std::vector<std::uint8_t> padded(16, 0);
  padded[0] = '1', padded[1] = '2', padded[2] = '3', padded[3] = '4';
  // "1234" hashes like its four bytes followed by twelve zeros.
  EXPECT_EQ(HashPassCalc(u"1234"), CalcCrcST32_Al4(padded));
}

TEST(PassHash, CharactersAboveLatin1KeepTheirLowByte) {
  // U+0105 (a with ogonek) travels as 0x05.
  EXPECT_EQ(HashPassCalc(u"\u0105"), HashPassCalc(u"\u0005"));
}

// A circuit name is 8 bytes: the low byte of each character, zero-filled after the text.
TEST(CircName, TableOfNames) {
  struct Case {
    std::u16string text;
    TCircName expected;
  };
  const Case cases[] = {
      {u"A", {0x41, 0, 0, 0, 0, 0, 0, 0}},
      {u"", {0, 0, 0, 0, 0, 0, 0, 0}},
      {u"ABCDEFGH", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},    // no terminator when full
      {u"ABCDEFGHIJ", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},  // cut at eight
      {u"\u0105x", {0x05, 'x', 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(CircNameCalc(c.text), c.expected);
}

TEST(FixedPoint, RoundsHalfToEven) {
  struct Case {
    float value;
    std::int32_t fixed;
  };
  const Case cases[] = {
      {1.5f, 15000},
      {0.03125f, 312},
      {0.09375f, 938},
      {-0.03125f, -312},
      {-0.09375f, -938},
      {0.0f, 0},
      {-1.0f, -10000},
      {214748.0f, 2147480000},
      {1e12f, std::numeric_limits<std::int32_t>::max()},  // saturates, never wraps
      {-1e12f, std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(AnalogToFixed(c.value), c.fixed) << c.value;
  // NaN has no nearest integer and becomes 0.
  EXPECT_EQ(AnalogToFixed(std::numeric_limits<float>::quiet_NaN()), 0);
}

// Reading back divides by 10000. 0xFFFFFFFF is -1, which gives -0.0001, and INT32_MIN gives
// -214748.3648 as the nearest float.
TEST(FixedPoint, ReadsBackAsNearestFloat) {
  EXPECT_EQ(FixedToAnalog(static_cast<std::int32_t>(0xFFFFFFFFu)), -0.0001f);
  EXPECT_EQ(FixedToAnalog(15000), 1.5f);
  EXPECT_EQ(FixedToAnalog(std::numeric_limits<std::int32_t>::min()), -214748.3648f);
}

// The 16-byte header carries the hash big-endian in bytes 3 to 6, the code in byte 12, the
// parameter in byte 13 and the payload length big-endian in bytes 14 and 15. The payload follows.
TEST(Frame, RequestLayout) {
  const std::uint8_t payload[] = {1, 2, 3};
  const auto frame = BuildRequest(0x11223344, 0x14, 7, payload);
  const std::vector<std::uint8_t> expected = {0xD5, 0x80, 0x0D, 0x11, 0x22, 0x33, 0x44,
                                              0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x14, 7,
                                              0,    3,    1,    2,    3};
  EXPECT_EQ(frame, expected);
}

}  // namespace
}  // namespace trivane
