#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "images/conversions.h"

namespace trivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kGuard = 0xEE;

// Decodes into a field of Len bytes that sits between guard bytes, so that a write outside the
// field shows up as a changed guard.
Bytes Decode(std::u16string_view text, std::size_t len, std::uint8_t fill = 0xAA) {
  Bytes buf(len + 2, fill);
  buf.front() = kGuard;
  buf.back() = kGuard;
  StrToArray(text, buf.data() + 1, static_cast<std::int32_t>(len));
  EXPECT_EQ(buf.front(), kGuard) << "write before the field";
  EXPECT_EQ(buf.back(), kGuard) << "write past the field";
  return Bytes(buf.begin() + 1, buf.end() - 1);
}

TEST(CharNToString, EscapesAndStopsAtZero) {
  const std::uint8_t bytes[] = {0x41, 0x5C, 0x42, 0xE9, 0x60, 0x00, 0x43};
  EXPECT_EQ(CharNToString(bytes, 7), u"A\\\\B\\E9\\60");
}

TEST(CharNToString, ReadsNoMoreThanLen) {
  // Unterminated field: the text ends at the field width, not at the next zero in memory.
  const std::uint8_t bytes[] = {'a', 'b', 'c', 'd', 'e', 0};
  EXPECT_EQ(CharNToString(bytes, 4), u"abcd");
  EXPECT_EQ(CharNToString(bytes, 0), u"");
  EXPECT_EQ(CharNToString(bytes, -5), u"");
  EXPECT_EQ(CharNToString(nullptr, 8), u"");
}

TEST(CharNToString, EveryByteValue) {
  for (int b = 1; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const std::u16string text = CharNToString(&byte, 1);
    SCOPED_TRACE(b);
    if (b == 0x5C) {
      EXPECT_EQ(text, u"\\\\");
    } else if (b < 0x20 || b == 0x60 || b >= 0x80) {
      ASSERT_EQ(text.size(), 3u);
      EXPECT_EQ(text[0], u'\\');
      const char16_t hex[] = u"0123456789ABCDEF";
      EXPECT_EQ(text[1], hex[b >> 4]);
      EXPECT_EQ(text[2], hex[b & 15]);
    } else {
      EXPECT_EQ(text, std::u16string(1, static_cast<char16_t>(b)));
    }
  }
}

TEST(StrToArray, EscapedFieldLeavesByteAfterTerminator) {
  EXPECT_EQ(Decode(u"A\\\\B\\E9\\60", 7, 0x77), (Bytes{0x41, 0x5C, 0x42, 0xE9, 0x60, 0x00, 0x77}));
}

struct DecodeCase {
  const char16_t* text;
  std::size_t len;
  Bytes expected;  // the whole field, which starts filled with 0xAA
};

class StrToArrayCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(StrToArrayCases, FillsFieldExactly) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(Decode(c.text, c.len), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, StrToArrayCases,
    ::testing::Values(
        // A malformed escape gives 0 but still consumes three characters.
        DecodeCase{u"\\zz", 4, {0x00, 0x00, 0xAA, 0xAA}},
        DecodeCase{u"\\zzA", 4, {0x00, 0x41, 0x00, 0xAA}},
        DecodeCase{u"\\4", 4, {0x04, 0x00, 0xAA, 0xAA}},
        DecodeCase{u"\\4G", 4, {0x00, 0x00, 0xAA, 0xAA}},
        DecodeCase{u"\\e9\\Ff", 4, {0xE9, 0xFF, 0x00, 0xAA}},
        DecodeCase{u"x\\", 4, {0x78, 0x00, 0x00, 0xAA}},  // lone trailing backslash
        DecodeCase{u"\\5c\\\\", 4, {0x5C, 0x5C, 0x00, 0xAA}},
        // Full field: no terminator; longer text: cut at the field width.
        DecodeCase{u"ABCD", 4, {0x41, 0x42, 0x43, 0x44}},
        DecodeCase{u"ABCDEF", 4, {0x41, 0x42, 0x43, 0x44}},
        DecodeCase{u"AB\\E9\\E9", 3, {0x41, 0x42, 0xE9}}, DecodeCase{u"", 3, {0x00, 0xAA, 0xAA}},
        // Characters above U+00FF keep their low byte, with no code-page conversion.
        DecodeCase{u"\u0105\u00E9", 3, {0x05, 0xE9, 0x00}}, DecodeCase{u"Z", 1, {0x5A}}));

// Control bytes are escaped so that a text never breaks or blurs the line it stands on.
TEST(CharNToString, ControlBytesAreEscaped) {
  const std::uint8_t bytes[] = {'a', 0x0D, 0x0A, 0x09, 'b', 0x01, 0x1F, 0x7F};
  EXPECT_EQ(CharNToString(bytes, 8), u"a\\0D\\0A\\09b\\01\\1F\x7F");
  EXPECT_EQ(Decode(CharNToString(bytes, 8), 8), Bytes(bytes, bytes + 8));
  // Raw control characters, as older texts may hold them, still read as themselves.
  EXPECT_EQ(Decode(u"a\r\t", 4), (Bytes{'a', 0x0D, 0x09, 0x00}));
}

TEST(StrToArray, NonPositiveLenWritesNothing) {
  EXPECT_EQ(Decode(u"ABC", 0), Bytes{});
  std::uint8_t guard[2] = {kGuard, kGuard};
  StrToArray(u"ABC", guard, -1);
  StrToArray(u"ABC", nullptr, 2);
  EXPECT_EQ(guard[0], kGuard);
  EXPECT_EQ(guard[1], kGuard);
}

TEST(ByteTextRoundTrip, EverySingleByte) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    // A zero byte is the empty text, whose terminator is the zero itself.
    const Bytes expected = b == 0 ? Bytes{0x00, 0xAA} : Bytes{byte, 0x00};
    EXPECT_EQ(Decode(CharNToString(&byte, 1), 2), expected) << b;
  }
}

TEST(ByteTextRoundTrip, UnterminatedFullWidthFields) {
  // Each field holds every non-zero byte value somewhere and no terminator.
  for (std::size_t width : {8u, 16u, 32u, 256u}) {
    for (int start = 1; start < 256; start += static_cast<int>(width)) {
      Bytes field(width);
      for (std::size_t i = 0; i < width; ++i)
        field[i] = static_cast<std::uint8_t>(1 + (start - 1 + i) % 255);
      const std::u16string text = CharNToString(field.data(), static_cast<std::int32_t>(width));
      EXPECT_EQ(Decode(text, width), field) << "width " << width << " start " << start;
    }
  }
}

}  // namespace
}  // namespace trivane
