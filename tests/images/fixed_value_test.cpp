/*
 * Tests the fixed-point conversions between 32-bit integers and text. IntToFloatStr writes a value
 * divided by its kind's scale: 1 for fvDirect, 100 for fvTime, 10000 for fvAnalog. fvStamp writes
 * a count of seconds as hh:mm:ss. StrFloatToInt reads such text back. The parameterized suites pin
 * exact outputs, rounding and grammar. The round-trip tests require that every written value reads
 * back unchanged, across the whole int32 range and every stamp below thirty hours.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "images/conversions.h"

namespace trivane {
namespace {

// kMin has no positive counterpart, so writing or reading it tests that the magnitude is not
// formed by plain negation.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// One expected output: the value, its kind, the separator to write in place of the point, whether
// positive values get a '+', and the exact text.
struct OutCase {
  std::int32_t value;
  TFracValue kind;
  char16_t sep;
  bool plus;
  const char16_t* text;
};

class IntToFloatStrCases : public ::testing::TestWithParam<OutCase> {};

TEST_P(IntToFloatStrCases, Writes) {
  const OutCase& c = GetParam();
  EXPECT_EQ(IntToFloatStr(c.value, c.kind, c.sep, c.plus), c.text);
}

// Trailing fraction zeros are dropped: 12340 at scale 100 gives "123.4" and 12300 gives "123".
// Zero gets no '+' even when asked. A kind outside the enum (9) writes the plain integer.
INSTANTIATE_TEST_SUITE_P(
    Scaled, IntToFloatStrCases,
    ::testing::Values(
        OutCase{12345, fvTime, u'.', false, u"123.45"},
        OutCase{12340, fvTime, u'.', false, u"123.4"}, OutCase{12300, fvTime, u'.', false, u"123"},
        OutCase{5, fvTime, u'.', false, u"0.05"}, OutCase{-5, fvTime, u'.', false, u"-0.05"},
        OutCase{50, fvTime, u'.', true, u"+0.5"}, OutCase{100, fvTime, u'.', false, u"1"},
        OutCase{-1005, fvTime, u'.', true, u"-10.05"}, OutCase{150, fvTime, u',', false, u"1,5"},
        OutCase{0, fvTime, u'.', true, u"0"}, OutCase{10005, fvAnalog, u'.', false, u"1.0005"},
        OutCase{10000, fvAnalog, u'.', false, u"1"}, OutCase{1, fvAnalog, u'.', false, u"0.0001"},
        OutCase{kMin, fvAnalog, u'.', false, u"-214748.3648"},
        OutCase{kMax, fvTime, u'.', false, u"21474836.47"}, OutCase{7, fvDirect, u'.', true, u"+7"},
        OutCase{-7, fvDirect, u'.', true, u"-7"},
        OutCase{1000000000, fvDirect, u'.', false, u"1000000000"},
        OutCase{kMin, fvDirect, u'.', false, u"-2147483648"},
        OutCase{kMax, fvDirect, u'.', false, u"2147483647"},
        OutCase{150, static_cast<TFracValue>(9), u'.', false, u"150"}));

// The sign is dropped: -3725 is read as 3725 = 1·3600 + 2·60 + 5, giving 01:02:05. For kMin the
// magnitude 2147483648 gives 596523 hours and 848 seconds left, which is 14:08.
INSTANTIATE_TEST_SUITE_P(Stamp, IntToFloatStrCases,
                         ::testing::Values(OutCase{0, fvStamp, u'.', true, u"00:00:00"},
                                           OutCase{-3725, fvStamp, u'.', false, u"01:02:05"},
                                           OutCase{45296, fvStamp, u'.', false, u"12:34:56"},
                                           OutCase{107999, fvStamp, u'.', false, u"29:59:59"},
                                           OutCase{359999, fvStamp, u'.', false, u"99:59:59"},
                                           // Beyond two hour digits the hours are written in full.
                                           OutCase{360000, fvStamp, u'.', false, u"100:00:00"},
                                           OutCase{kMin, fvStamp, u'.', false, u"596523:14:08"}));

// One expected reading: the text, its kind, whether it is accepted, and the integer it should
// give.
struct InCase {
  const char16_t* text;
  TFracValue kind;
  bool ok;
  std::int32_t value;  // checked on success, and for non-stamp kinds also on failure
};

// Each reading case first sets the "C" format settings and stops if that fails.
class StrFloatToIntCases : public ::testing::TestWithParam<InCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(InitFormatSettings("C")); }
};

TEST_P(StrFloatToIntCases, Reads) {
  const InCase& c = GetParam();
  // The output starts non-zero, so a failure that leaves it untouched does not match the expected
  // 0.
  std::int32_t value = 12345;
  EXPECT_EQ(StrFloatToInt(c.text, c.kind, value), c.ok);
  if (c.ok || c.kind != fvStamp) {
    EXPECT_EQ(value, c.value);
  }
}

// A stamp is accepted only as two digits, colon, two digits, colon, two digits. Hours must be
// below 30, and minutes and seconds below 60.
INSTANTIATE_TEST_SUITE_P(Stamp, StrFloatToIntCases,
                         ::testing::Values(InCase{u"12:34:56", fvStamp, true, 45296},
                                           InCase{u"00:00:00", fvStamp, true, 0},
                                           InCase{u"29:59:59", fvStamp, true, 107999},
                                           InCase{u"2:34:56", fvStamp, false, 0},
                                           InCase{u"30:00:00", fvStamp, false, 0},
                                           InCase{u"00:60:00", fvStamp, false, 0},
                                           InCase{u"00:00:60", fvStamp, false, 0},
                                           InCase{u"12-34-56", fvStamp, false, 0},
                                           InCase{u"12:34:5x", fvStamp, false, 0},
                                           InCase{u"12:34:567", fvStamp, false, 0},
                                           InCase{u"", fvStamp, false, 0}));

// Results are the text times the scale. For example, "1E-2" at fvTime is 0.01 · 100 = 1, and
// "0.375" at fvTime is 37.5, which rounds to the even 38.
INSTANTIATE_TEST_SUITE_P(
    Scaled, StrFloatToIntCases,
    ::testing::Values(
        // The value passes through single precision: 0.015f is just below 0.015.
        InCase{u"0.015", fvTime, true, 1}, InCase{u"1.5", fvTime, true, 150},
        InCase{u"-1.5", fvTime, true, -150}, InCase{u"+2", fvTime, true, 200},
        InCase{u"2.", fvTime, true, 200}, InCase{u".5", fvTime, true, 50},
        InCase{u"-0", fvTime, true, 0}, InCase{u"1e2", fvDirect, true, 100},
        InCase{u"1E-2", fvTime, true, 1}, InCase{u"1.0005", fvAnalog, true, 10005},
        // Exact halves go to the even neighbour.
        InCase{u"0.125", fvTime, true, 12}, InCase{u"0.375", fvTime, true, 38},
        InCase{u"2.5", fvDirect, true, 2}, InCase{u"-2.5", fvDirect, true, -2},
        InCase{u"3.5", fvDirect, true, 4}, InCase{u"-2147483648", fvDirect, true, kMin},
        // Too small for single precision is 0; too large for 32 bits is refused, not wrapped.
        InCase{u"1e-50", fvAnalog, true, 0}, InCase{u"1e50", fvAnalog, false, 0},
        InCase{u"300000", fvAnalog, false, 0}, InCase{u"2147483648", fvDirect, false, 0},
        InCase{u"-21474836.49", fvTime, false, 0},
        // Plain decimals whose fraction fits the scale are read exactly, past what single
        // precision carries (it would give 2^31 and refuse the first).
        InCase{u"2147483647", fvDirect, true, kMax}, InCase{u"16777217", fvDirect, true, 16777217},
        InCase{u"21474836.47", fvTime, true, kMax}, InCase{u"-21474836.48", fvTime, true, kMin},
        InCase{u"214748.3647", fvAnalog, true, kMax},
        InCase{u"12345.6789", fvAnalog, true, 123456789}, InCase{u"1.000", fvDirect, true, 1},
        InCase{u"0001.50000", fvTime, true, 150},
        // Grammar.
        InCase{u"", fvTime, false, 0}, InCase{u".", fvTime, false, 0},
        InCase{u"-", fvTime, false, 0}, InCase{u"abc", fvTime, false, 0},
        InCase{u"1.2.3", fvTime, false, 0}, InCase{u"1,5", fvTime, false, 0},
        InCase{u" 1", fvTime, false, 0}, InCase{u"1 ", fvTime, false, 0},
        InCase{u"--1", fvTime, false, 0}, InCase{u"1e", fvTime, false, 0},
        InCase{u"1e+", fvTime, false, 0}, InCase{u"inf", fvTime, false, 0},
        InCase{u"nan", fvTime, false, 0}, InCase{u"0x10", fvDirect, false, 0},
        InCase{u"1", static_cast<TFracValue>(9), false, 0}));

// Every value whose scaled form survives single precision reads back unchanged.
TEST(FixedPointRoundTrip, BoundaryValuesOfEachKind) {
  // This test is not part of the fixture, so it sets the format settings itself.
  ASSERT_TRUE(InitFormatSettings("C"));
  const struct {
    TFracValue kind;
    std::int32_t frac;
  } kinds[] = {{fvDirect, 1}, {fvTime, 100}, {fvAnalog, 10000}};
  for (const auto& k : kinds) {
    // The values sit around the scale and at ±2^23, where single precision is still exact for
    // every integer.
    std::vector<std::int32_t> values = {0,       1,          -1,         k.frac,
                                        -k.frac, k.frac - 1, k.frac + 1, -k.frac - 1,
                                        8388607, -8388608,   123456,     -99};
    // Only for scale 1: kMin and ±2^24, the last magnitude that single precision holds exactly.
    if (k.kind == fvDirect) values.insert(values.end(), {kMin, 16777216, -16777216});
    for (std::int32_t v = -100000; v <= 100000; v += 7) values.push_back(v);
    for (const std::int32_t v : values) {
      // Both forms are read back, so a leading '+' must be accepted.
      for (const bool plus : {false, true}) {
        std::int32_t back = 0;
        const std::u16string text = IntToFloatStr(v, k.kind, u'.', plus);
        ASSERT_TRUE(StrFloatToInt(text, k.kind, back)) << v;
        ASSERT_EQ(back, v) << testing::PrintToString(text);
      }
    }
  }
}

// What IntToFloatStr writes is read back exactly over the whole 32-bit range, not only where
// single precision carries it: images hold such values and must code back unchanged.
TEST(FixedPointRoundTrip, EveryKindOverTheWholeRange) {
  ASSERT_TRUE(InitFormatSettings("C"));
  std::uint32_t x = 12345;
  for (const TFracValue kind : {fvDirect, fvTime, fvAnalog}) {
    // 16777217 is 2^24 + 1, the first integer single precision cannot hold.
    std::vector<std::int32_t> values = {kMin, kMax, kMin + 1, kMax - 1, 16777217, -16777217};
    for (int i = 0; i < 20000; ++i) {
      x = x * 1664525u + 1013904223u;  // a fixed sequence covering all magnitudes
      // Shifting right by 0 to 23 bits gives magnitudes from full size down to small numbers; the
      // unshifted value adds the sign bit.
      values.push_back(static_cast<std::int32_t>(x >> (x % 24)));
      values.push_back(static_cast<std::int32_t>(x));
    }
    for (const std::int32_t v : values) {
      std::int32_t back = 0;
      const std::u16string text = IntToFloatStr(v, kind, u'.', false);
      ASSERT_TRUE(StrFloatToInt(text, kind, back)) << v;
      ASSERT_EQ(back, v) << testing::PrintToString(text);
    }
  }
}

TEST(FixedPointRoundTrip, EveryStampUpToThirtyHours) {
  // Every second from 0 to 107999, which is 29:59:59.
  for (std::int32_t v = 0; v <= 107999; ++v) {
    std::int32_t back = -1;
    ASSERT_TRUE(StrFloatToInt(IntToFloatStr(v, fvStamp, u'.', false), fvStamp, back)) << v;
    ASSERT_EQ(back, v);
  }
  std::int32_t back = 0;
  // 108000 is written as "30:00:00", which the reader refuses.
  EXPECT_FALSE(StrFloatToInt(IntToFloatStr(108000, fvStamp, u'.', false), fvStamp, back));
}

}  // namespace
}  // namespace trivane
