/*
 * Checks that circuit texts become connection numbers handed out in order of first use, each one
 * more than its slot in the remap table. It also checks that pin option texts become an option
 * byte plus a pair of Param_Cell indexes, and that the constant pools share equal values and fail
 * once full. An empty value gives 0 everywhere and takes no entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "coder_fixture.h"
#include "config/coder_errors.h"
#include "config/constant_pools.h"
#include "config/pin_coder.h"

namespace trivane {
namespace {

using testing::KVAImages;
using testing::KVBImages;

// Hex digits are read in either case and without leading zeros, so d2A and d2a, or d05 and d5,
// share one number; d=1 and d=0 are the constants 255 and 254, and an empty text gives 0 and takes
// no slot.
TEST(DigitalCircuits, AreRenumberedInOrderOfFirstUse) {
  TDCircuitRemap remap{};
  std::uint8_t c = 0;
  ASSERT_TRUE(CalcDCircuit(u"d2A", remap, c));
  EXPECT_EQ(c, 1);
  EXPECT_EQ(remap.DCircuitConns[0].Conn, 1);
  EXPECT_EQ(remap.DCircuitConns[0].Circ, 0x2A);
  ASSERT_TRUE(CalcDCircuit(u"d2a", remap, c));
  EXPECT_EQ(c, 1);
  ASSERT_TRUE(CalcDCircuit(u"d05", remap, c));
  EXPECT_EQ(c, 2);
  ASSERT_TRUE(CalcDCircuit(u"d5", remap, c));  // the same number written shorter
  EXPECT_EQ(c, 2);
  ASSERT_TRUE(CalcDCircuit(u"d=1", remap, c));
  EXPECT_EQ(c, 255);
  ASSERT_TRUE(CalcDCircuit(u"d=0", remap, c));
  EXPECT_EQ(c, 254);
  ASSERT_TRUE(CalcDCircuit(u"", remap, c));
  EXPECT_EQ(c, 0);
  EXPECT_EQ(remap.DCircuitConns[2].Conn, 0);
}

// Each text fails with ceNoDCircuit and adds no record: a wrong or capital prefix, no digits, a
// non-hex digit, a space, a value above 0xFF, or a constant other than 0 and 1.
TEST(DigitalCircuits, MalformedOrTooLargeNumbersAreRefused) {
  for (const std::u16string_view bad :
       {u"d", u"a05", u"D05", u"d0x", u"d 05", u"d100", u"d=2", u"dFFF"}) {
    TDCircuitRemap remap{};
    std::uint8_t c = 77;
    EXPECT_FALSE(CalcDCircuit(bad, remap, c)) << std::string(bad.begin(), bad.end());
    EXPECT_EQ(LastInfo(), ceNoDCircuit);
    EXPECT_EQ(remap.DCircuitConns[0].Conn, 0);
  }
  // d100 would otherwise alias d00: both are kept apart by refusing the larger.
  TDCircuitRemap remap{};
  std::uint8_t c = 0;
  EXPECT_TRUE(CalcDCircuit(u"dFF", remap, c));
  EXPECT_TRUE(CalcDCircuit(u"d00", remap, c));
  EXPECT_EQ(c, 2);
}

// A record with a nonzero Conn counts as taken; with all of them taken, a circuit already in the
// table still resolves and a new one fails.
TEST(DigitalCircuits, AFullTableFailsButKnownNumbersStillResolve) {
  TDCircuitRemap remap{};
  for (auto& r : remap.DCircuitConns) r = {1, 0};
  remap.DCircuitConns[252] = {1, 0x44};
  std::uint8_t c = 0;
  EXPECT_TRUE(CalcDCircuit(u"d44", remap, c));
  // The result is the slot position plus one, 253 for slot 252, not the stored Conn of 1.
  EXPECT_EQ(c, 253);
  EXPECT_FALSE(CalcDCircuit(u"d45", remap, c));
  EXPECT_EQ(LastInfo(), ceNoDCircuit);
}

// Only records 0..30 are handed out, as 1..31, and analog circuits have no constant form.
TEST(AnalogCircuits, UseOnlyTheFirst31Records) {
  TACircuitRemap remap{};
  std::uint8_t c = 0;
  for (int n = 0; n < 31; ++n) {
    // The two hex digits of n, so n = 30 gives a1E.
    const char16_t digits[] = {u'a', u"0123456789ABCDEF"[n >> 4], u"0123456789ABCDEF"[n & 15]};
    ASSERT_TRUE(CalcACircuit(std::u16string_view(digits, 3), remap, c));
    EXPECT_EQ(c, n + 1);
  }
  EXPECT_FALSE(CalcACircuit(u"a7F", remap, c));
  EXPECT_EQ(LastInfo(), ceNoACircuit);
  EXPECT_EQ(remap.ACircuitConns[31].Conn, 0);
  EXPECT_TRUE(CalcACircuit(u"a1E", remap, c));
  EXPECT_EQ(c, 31);
  EXPECT_FALSE(CalcACircuit(u"d01", remap, c));
  EXPECT_FALSE(CalcACircuit(u"a", remap, c));
  EXPECT_FALSE(CalcACircuit(u"a=1", remap, c));
}

struct OptionCase {
  std::u16string_view Text;
  std::int32_t Error;  // 0 for success
  std::uint8_t Option;
  std::int32_t T1;  // Param_Cell value of the high nibble, 0 for none
  std::int32_t T2;
};

class PinOption : public ::testing::TestWithParam<OptionCase> {};

// Outputs start at 0xEE so unwritten bytes cannot pass as 0; each nibble of times is an index into
// Param_Cell.
TEST_P(PinOption, GivesTheOptionByteAndTimes) {
  const OptionCase& c = GetParam();
  KVBImages b;
  TLogicImage image = b.Logic();
  std::uint8_t option = 0xEE;
  std::uint8_t times = 0xEE;
  const bool ok = CalcDOption(c.Text, image.Param_Cell, option, times);
  ASSERT_EQ(ok, c.Error == 0) << LastInfo();
  if (!ok) {
    EXPECT_EQ(LastInfo(), c.Error);
    return;
  }
  EXPECT_EQ(option, c.Option);
  EXPECT_EQ(image.Param_Cell[times >> 4], c.T1);
  EXPECT_EQ(image.Param_Cell[times & 15], c.T2);
  EXPECT_EQ(image.Param_Cell[0], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modifiers, PinOption,
    ::testing::Values(
        OptionCase{u"", 0, 0x00, 0, 0}, OptionCase{u"~", 0, 0x01, 0, 0},
        OptionCase{u"#", 0, 0x02, 0, 0}, OptionCase{u"|", 0, 0x0E, 0, 0},
        OptionCase{u"/", 0, 0x06, 0, 0}, OptionCase{u"\\", 0, 0x0A, 0, 0},
        OptionCase{u"/^1;0.5 ~", 0, 0x17, 100, 50}, OptionCase{u"^^0;0", 0, 0x20, 0, 0},
        OptionCase{u"^^^^^^^^^^^^2;3", 0, 0xC0, 200, 300},
        OptionCase{u"m1.5;0.05", 0, 0xD0, 150, 5}, OptionCase{u"f", 0, 0xE0, 0, 0},
        OptionCase{u"g1;1 ~", 0, 0xF1, 100, 100}, OptionCase{u"g 1;1", cePinTime, 0, 0, 0},
        OptionCase{u" ~ ", 0, 0x01, 0, 0}, OptionCase{u"^1", cePinTime, 0, 0, 0},
        OptionCase{u"^1;", cePinTime, 0, 0, 0}, OptionCase{u"^;1", cePinTime, 0, 0, 0},
        OptionCase{u"^1;2;3", cePinTime, 0, 0, 0}, OptionCase{u"^ 1;2", cePinTime, 0, 0, 0},
        OptionCase{u"^1.2.3;1", cePinTime, 0, 0, 0},
        OptionCase{u"^^^^^^^^^^^^^1;1", cePinTime, 0, 0, 0},  // 13 carets
        // Negative times, as images may hold them, read back; a minus elsewhere does not.
        OptionCase{u"m-1.5;-0.05", 0, 0xD0, -150, -5}, OptionCase{u"^1-;1", cePinTime, 0, 0, 0},
        OptionCase{u"^--1;1", cePinTime, 0, 0, 0}, OptionCase{u"~~", cePinOption, 0, 0, 0},
        OptionCase{u"x", cePinOption, 0, 0, 0}, OptionCase{u"M1;1", cePinOption, 0, 0, 0}));

// The flag picks the nibble written, true for T1 in the high nibble and false for T2 in the low
// one, and leaves the other nibble as it was; equal values share one entry, zero is index 0, and
// only entries 1..15 exist.
TEST(TimeConstants, AreSharedAndLimitedTo15) {
  KVBImages b;
  TLogicImage image = b.Logic();
  std::uint8_t pair = 0;
  ASSERT_TRUE(CodeConstParamCell(100, true, image.Param_Cell, pair));
  ASSERT_TRUE(CodeConstParamCell(100, false, image.Param_Cell, pair));
  EXPECT_EQ(pair, 0x11);
  ASSERT_TRUE(CodeConstParamCell(0, true, image.Param_Cell, pair));
  // Zero gave T1 index 0 and left T2 at 1.
  EXPECT_EQ(pair, 0x01);
  for (int v = 2; v <= 15; ++v) {
    ASSERT_TRUE(CodeConstParamCell(v * 100, false, image.Param_Cell, pair));
    EXPECT_EQ(pair, v);
  }
  EXPECT_FALSE(CodeConstParamCell(1600, true, image.Param_Cell, pair));
  EXPECT_EQ(LastInfo(), ceNoTimeCell);
  // With all 15 entries taken, a value already stored still resolves.
  EXPECT_TRUE(CodeConstParamCell(700, true, image.Param_Cell, pair));
  EXPECT_EQ(pair >> 4, 7);
  EXPECT_EQ(image.Param_Cell[0], 0);
}

// Index k names Set_Text[k - 1], 0 is the empty text, and 64 entries exist.
TEST(ConstantPools, TextsAreComparedInTheirEscapedForm) {
  KVAImages a;
  TLogicImage image = a.Logic();
  std::uint8_t idx = 99;
  ASSERT_TRUE(CodeConstText(u"", image.Set_Text, idx));
  EXPECT_EQ(idx, 0);
  ASSERT_TRUE(CodeConstText(u"Pump \\E9", image.Set_Text, idx));
  EXPECT_EQ(idx, 1);
  ASSERT_TRUE(CodeConstText(u"Pump \\E9", image.Set_Text, idx));
  EXPECT_EQ(idx, 1);
  // The lower-case escape stores the same bytes but is another text.
  ASSERT_TRUE(CodeConstText(u"Pump \\e9", image.Set_Text, idx));
  EXPECT_EQ(idx, 2);
  // A text that stores a 0 first byte is empty wherever it is read: no entry is used.
  ASSERT_TRUE(CodeConstText(u"\\00abc", image.Set_Text, idx));
  EXPECT_EQ(idx, 0);
  // Set_Text[2], the slot for index 3, stayed unused.
  EXPECT_EQ(a.Config->Set_Text[2][0], 0);

  for (int k = 3; k <= 64; ++k) {
    // Each text ends in the code unit k, so 62 distinct texts fill indexes 3..64.
    ASSERT_TRUE(CodeConstText(std::u16string(u"t") + char16_t(u'0' + k % 10) + char16_t(k),
                              image.Set_Text, idx));
    EXPECT_EQ(idx, k);
  }
  EXPECT_FALSE(CodeConstText(u"one more", image.Set_Text, idx));
  EXPECT_EQ(LastInfo(), ceNoConstText);
  EXPECT_TRUE(CodeConstText(u"Pump \\E9", image.Set_Text, idx));
  EXPECT_EQ(idx, 1);
  // No stored text is ever shown with a lower-case escape, so that form never matches.
  EXPECT_FALSE(CodeConstText(u"Pump \\e9", image.Set_Text, idx));
}

// A quote character escaped where a line would clash, and a raw control character of an older
// text, spell the same bytes as the stored form: the same entry, not one more per use.
TEST(ConstantPools, TextsMatchAcrossClashEscapesAndRawControlCharacters) {
  KVAImages a;
  TLogicImage image = a.Logic();
  std::uint8_t idx = 0;
  ASSERT_TRUE(CodeConstText(u"it's!\"", image.Set_Text, idx));
  EXPECT_EQ(idx, 1);
  // The escaped spelling of the same quotes resolves to entry 1.
  ASSERT_TRUE(CodeConstText(u"it\\27s\\21\\22", image.Set_Text, idx));
  EXPECT_EQ(idx, 1);
  ASSERT_TRUE(CodeConstText(u"a\\09b", image.Set_Text, idx));
  EXPECT_EQ(idx, 2);
  ASSERT_TRUE(CodeConstText(u"a\tb", image.Set_Text, idx));
  EXPECT_EQ(idx, 2);
  // A doubled backslash is no escape.
  ASSERT_TRUE(CodeConstText(u"\\\\27", image.Set_Text, idx));
  EXPECT_EQ(idx, 3);
  // A lone quote is a text of its own, apart from the entry that contains one.
  ASSERT_TRUE(CodeConstText(u"'", image.Set_Text, idx));
  EXPECT_EQ(idx, 4);
}

// Set_Numer follows the same indexing: 0 gives index 0 and no entry, a repeated value reuses its
// entry, and the 65th distinct value fails.
TEST(ConstantPools, NumbersSkipZeroAndFillTheFirstFreeEntry) {
  KVAImages a;
  TLogicImage image = a.Logic();
  std::uint8_t idx = 9;
  ASSERT_TRUE(CodeConstNumer(0, image.Set_Numer, idx));
  EXPECT_EQ(idx, 0);
  ASSERT_TRUE(CodeConstNumer(-5, image.Set_Numer, idx));
  EXPECT_EQ(idx, 1);
  ASSERT_TRUE(CodeConstNumer(7, image.Set_Numer, idx));
  EXPECT_EQ(idx, 2);
  ASSERT_TRUE(CodeConstNumer(-5, image.Set_Numer, idx));
  EXPECT_EQ(idx, 1);
  for (int k = 3; k <= 64; ++k) ASSERT_TRUE(CodeConstNumer(1000 + k, image.Set_Numer, idx));
  EXPECT_FALSE(CodeConstNumer(42, image.Set_Numer, idx));
  EXPECT_EQ(LastInfo(), ceNoConstNumer);
}

}  // namespace
}  // namespace trivane
