/*
 * Table-driven checks of how the #logic parameters TXT, BITS, BYTE and VAR are parsed and where
 * they land in cell 0 of a KVB image, plus the constant pools they fill. Each case codes one
 * element line and compares the result with an expected error code. For stored values it also
 * checks one of the sixteen parameter bytes, 0..7 in Cnf0 and 8..15 in Cnf1.
 */
#include <gtest/gtest.h>

#include <string>

#include "coder_fixture.h"
#include "config/coder_errors.h"
#include "images/conversions.h"

namespace trivane {
namespace {

using testing::KVAImages;
using testing::KVBImages;
using testing::Lines;

// One line's parameters and what coding them must give; Value is compared only when Byte is 0 or
// more.
struct ParamCase {
  std::u16string_view Element;  // the line up to the parameters
  std::u16string_view Params;
  std::int32_t Error;  // 0 for success
  int Byte;            // parameter byte 0..15 of cell 0 to check, -1 for none
  std::uint8_t Value;
};

class Parameter : public ::testing::TestWithParam<ParamCase> {};

TEST_P(Parameter, IsStoredOrRefused) {
  const ParamCase& c = GetParam();
  KVBImages b;
  const std::u16string line = std::u16string(c.Element) + std::u16string(c.Params);
  ASSERT_EQ(b.Code(Lines({u"#logic", line})), c.Error == 0) << LastInfo();
  EXPECT_EQ(LastInfo(), c.Error);
  if (c.Byte < 0) return;
  const TSetting_Macro& m = b.Config->Set_Macro[0];
  // Parameter bytes 0..7 are Cnf0 and 8..15 are Cnf1, so byte 15 is Cnf1[7].
  const std::uint8_t actual = c.Byte < 8 ? m.Cnf0[static_cast<std::size_t>(c.Byte)]
                                         : m.Cnf1[static_cast<std::size_t>(c.Byte - 8)];
  EXPECT_EQ(actual, c.Value);
}

constexpr std::u16string_view kCounter = u"\tM00:COUNTER_COMP*1-1";  // 16 bytes from 0
constexpr std::u16string_view kDay4 = u"\tM00:DAY*4-4";              // bytes 12..15

// TXT10C names side 1, offset 0, that is byte 8, and stores the text pool entry plus one, or 0 for
// an empty text. V values are stored as their hex number plus 129: 0 gives 129, 7E gives 255, and
// 7F, which would give 256, is refused. Trailing text after a number is ignored, as in `5x` and `7
// days`. BITS00`71` sets bits 7 and 1, giving 0x82. When junk follows a parameter, the coding
// fails, yet the earlier parameter's byte is already written.
INSTANTIATE_TEST_SUITE_P(
    Forms, Parameter,
    ::testing::Values(
        ParamCase{kCounter, u"TXT10C`a`", 0, 8, 1}, ParamCase{kCounter, u"TXT0FC`a`", 0, 15, 1},
        ParamCase{kCounter, u"TXT10C``", 0, 8, 0}, ParamCase{kCounter, u"TXT10V`7E`", 0, 8, 255},
        ParamCase{kCounter, u"TXT10V`0`", 0, 8, 129}, ParamCase{kCounter, u"TXT10V`5x`", 0, 8, 134},
        ParamCase{kCounter, u"TXT10V`7F`", ceTextParam, -1, 0},
        ParamCase{kCounter, u"TXT10V``", ceTextParam, -1, 0},
        ParamCase{kCounter, u"TXT20C`a`", ceTextParam, -1, 0},
        ParamCase{kCounter, u"TXT1GC`a`", ceTextParam, -1, 0},
        ParamCase{kCounter, u"TXT18C`a`", ceTextParam, -1, 0},  // side 1 has 8 bytes
        ParamCase{kCounter, u"TXT", ceTextParam, -1, 0},
        ParamCase{kCounter, u"TXT10X`a`", ceTextLocation, -1, 0},
        ParamCase{kCounter, u"TXT10", ceTextLocation, -1, 0},
        ParamCase{kCounter, u"BITS00`71`", 0, 0, 0x82}, ParamCase{kCounter, u"BITS00``", 0, 0, 0},
        ParamCase{kCounter, u"BITS00`8`", ceBitValue, -1, 0},
        ParamCase{kCounter, u"BITS20`1`", ceBitsParam, -1, 0},
        ParamCase{kCounter, u"BYTE17`255`", 0, 15, 255},
        ParamCase{kCounter, u"BYTE00`7 days`", 0, 0, 7},
        ParamCase{kCounter, u"BYTE10`256`", ceByteValue, -1, 0},
        ParamCase{kCounter, u"BYTE10``", ceByteValue, -1, 0},
        ParamCase{kCounter, u"BYTE10`x`", ceByteValue, -1, 0},
        ParamCase{kCounter, u"BYTE18`1`", ceByteParam, -1, 0},
        ParamCase{kCounter, u"BYTE1", ceByteParam, -1, 0},
        ParamCase{kCounter, u"VAR002C`0`", 0, 0, 0}, ParamCase{kCounter, u"VAR002C`1.5`", 0, 0, 1},
        ParamCase{kCounter, u"VAR001V`10`", 0, 0, 145},
        ParamCase{kCounter, u"VAR000C`12:00:00`", 0, 0, 1},
        ParamCase{kCounter, u"VAR004C`1`", ceVarParam, -1, 0},
        ParamCase{kCounter, u"VAR00", ceVarParam, -1, 0},
        ParamCase{kCounter, u"VAR002C`abc`", ceVarParam, -1, 0},
        ParamCase{kCounter, u"VAR002V`7F`", ceVarParam, -1, 0},
        ParamCase{kCounter, u"VAR182C`1`", ceVarParam, -1, 0},
        ParamCase{kCounter, u"VAR002X`1`", ceVarLocation, -1, 0},
        ParamCase{kCounter, u"XYZ", ceUnknownParam, -1, 0},
        ParamCase{kCounter, u"TXT10C`a` TXT11C`b`", ceUnknownParam, 8, 1},
        ParamCase{kCounter, u"TXT10C`a`x", ceUnknownParam, 8, 1},
        // Side 0 runs on into Cnf1 within the element's own bytes, and no further.
        ParamCase{kDay4, u"BITS03`7`", 0, 15, 0x80}, ParamCase{kDay4, u"BITS00`0`", 0, 12, 0x01},
        ParamCase{kDay4, u"BITS04`7`", ceBitsParam, -1, 0},
        ParamCase{kDay4, u"TXT10C`a`", ceTextParam, -1, 0}));

// Both texts are "a", so both bytes hold 1 and text entry 1 stays empty. Both 1.5 constants share
// numeric entry 0 (stored as 150), and -3 takes entry 1, referenced as 2.
TEST(Parameters, EqualConstantsShareOneEntry) {
  KVBImages b;
  ASSERT_TRUE(b.Code(Lines({u"#logic",
                            u"\tM00:COUNTER_COMP*1-1TXT10C`a`TXT11C`a`VAR002C`1.5`"
                            u"VAR012C`1.5`VAR021C`-3`"})));
  const TSetting_Macro& m = b.Config->Set_Macro[0];
  EXPECT_EQ(m.Cnf1[0], 1);
  EXPECT_EQ(m.Cnf1[1], 1);
  EXPECT_EQ(b.Config->Set_Text[1][0], 0);
  EXPECT_EQ(m.Cnf0[0], 1);
  EXPECT_EQ(m.Cnf0[1], 1);
  EXPECT_EQ(m.Cnf0[2], 2);
  EXPECT_EQ(b.Config->Set_Numer[0], 150);
  EXPECT_EQ(b.Config->Set_Numer[1], -3);
}

// There are 65 distinct texts and 65 distinct numbers. KVA's pools end after 64 entries, so the
// 65th fails with ceNoConstText or ceNoConstNumer, while entry 63 already holds "t64" or 64. KVB
// takes all 65 of each.
TEST(Parameters, PoolsRunOutPerEdition) {
  KVAImages a;
  std::u16string line = u"#logic\r\n\tM00:D_DISPLAY*1-1";
  std::u16string numbers = u"#logic\r\n\tM00:VAR*1-1";
  for (int k = 1; k <= 65; ++k) {
    const std::u16string n = IntToFloatStr(k, fvDirect, u'.', false);
    line += u"TXT00C`t" + n + u"`";
    numbers += u"VAR001C`" + n + u"`";
  }
  EXPECT_FALSE(a.Code(line));
  EXPECT_EQ(LastInfo(), ceNoConstText);
  EXPECT_EQ(CharNToString(a.Config->Set_Text[63].data(), 32), u"t64");
  EXPECT_FALSE(a.Code(numbers));
  EXPECT_EQ(LastInfo(), ceNoConstNumer);
  EXPECT_EQ(a.Config->Set_Numer[63], 64);

  KVBImages b;
  EXPECT_TRUE(b.Code(line));
  EXPECT_TRUE(b.Code(numbers));
}

}  // namespace
}  // namespace trivane
