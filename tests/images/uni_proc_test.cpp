/*
 * Tests two helpers. SafeStrToInt skips leading whitespace, takes an optional sign and reads a
 * decimal number or a $-prefixed hexadecimal one, giving 0 when no digits follow. FormatIntToStr
 * left-pads a number to a width without ever cutting it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "images/uni_proc.h"

namespace trivane {
namespace {

TEST(SafeStrToInt, ReadsLeadingNumberAndNeverFails) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char16_t* text;
    std::int64_t value;
  } cases[] = {
      {u"123", 123},
      {u"  -42x", -42},
      {u"\t+7", 7},
      {u"12 34", 12},
      {u"$1F", 31},
      {u"$ff", 255},
      {u"-$10", -16},
      {u"$G1", 0},
      {u"1F", 1},
      {u"", 0},
      {u"abc", 0},
      {u"-", 0},
      {u"9223372036854775807", kMax},
      {u"-9223372036854775808", kMin},
      // Reading stops before the digit that would overflow.
      {u"9223372036854775808", 922337203685477580},
      {u"99999999999999999999999", 999999999999999999},
      {u"$7FFFFFFFFFFFFFFF", kMax},
      {u"$FFFFFFFFFFFFFFFF", 0x0FFFFFFFFFFFFFFF},
  };
  // For example, 9223372036854775808 keeps its first 18 digits, and sixteen F digits keep fifteen
  // of them, giving 0x0FFFFFFFFFFFFFFF.
  for (const auto& c : cases) {
    EXPECT_EQ(SafeStrToInt(c.text), c.value) << testing::PrintToString(std::u16string(c.text));
  }
}

TEST(FormatIntToStr, PadsToSizeWithoutCutting) {
  const struct {
    std::int32_t dana;
    std::uint8_t size;
    char16_t znak;
    std::u16string text;
  } cases[] = {
      {7, 3, u'0', u"007"},
      {1234, 3, u'0', u"1234"},
      {0, 0, u'0', u"0"},
      {5, 4, u' ', u"   5"},
      {-5, 3, u' ', u" -5"},
      {std::numeric_limits<std::int32_t>::min(), 0, u'0', u"-2147483648"},
      {42, 255, u'x', std::u16string(253, u'x') + u"42"},
  };
  // Width 255 with a two-digit number gives 253 pad characters, and a minus sign counts toward the
  // width, as " -5" shows.
  for (const auto& c : cases) EXPECT_EQ(FormatIntToStr(c.dana, c.size, c.znak), c.text);
}

}  // namespace
}  // namespace trivane
