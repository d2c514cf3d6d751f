/*
 * Checks that each setting line of the #settings section lands at the same byte offset in both
 * editions. Unknown or malformed lines fail with ceUnknownSetting and report the line. Further
 * tests cover how the section ends, how later keys override earlier ones, and what an error leaves
 * written.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "coder_fixture.h"
#include "config/coder_errors.h"
#include "config/settings_coder.h"

namespace trivane {
namespace {

using testing::KVAImages;
using testing::KVBImages;
using testing::Lines;

struct SettingCase {
  std::u16string_view Line;
  bool Ok;
  // Offset and bytes of the image expected after the line (settings are laid out alike in
  // both editions); empty for failures.
  std::size_t Offset;
  // Expected bytes from Offset on, compared one by one.
  std::vector<std::uint8_t> Bytes;
};

class SettingLine : public ::testing::TestWithParam<SettingCase> {};

// Each line is wrapped between the #settings and #logic headers and coded into both images.
TEST_P(SettingLine, CodesIntoBothEditionsAlike) {
  const SettingCase& c = GetParam();
  const std::u16string text = Lines({u"#settings", c.Line, u"#logic"});
  KVAImages a;
  KVBImages b;
  ASSERT_EQ(a.Code(text), c.Ok);
  ASSERT_EQ(b.Code(text), c.Ok);
  if (!c.Ok) {
    EXPECT_EQ(LastInfo(), ceUnknownSetting);
    EXPECT_EQ(LastLine(), c.Line);
    return;
  }
  const auto* ka = reinterpret_cast<const std::uint8_t*>(a.Config.get());
  const auto* kb = reinterpret_cast<const std::uint8_t*>(b.Config.get());
  for (std::size_t k = 0; k < c.Bytes.size(); ++k) {
    EXPECT_EQ(ka[c.Offset + k], c.Bytes[k]) << "KVA byte " << c.Offset + k;
    EXPECT_EQ(kb[c.Offset + k], c.Bytes[k]) << "KVB byte " << c.Offset + k;
  }
}

// A key needs a leading TAB with = right after it, and text after a full value is ignored. Indexes
// are bounded: ip_0..4 of four bytes from 0, text16_0..3 of 16 bytes from 42, text32 of 32 bytes
// from 106, numer16_0..6 of two bytes from 266, and one bit8 byte at 283. A mac value takes six
// hex groups in either case. bit8 lists bit numbers, so 30 sets bits 3 and 0, giving 0x09. numer16
// keeps five digits, so 123456 becomes 12345 = 0x3039, and it refuses 65536 or a trailing letter.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingLine,
    ::testing::Values(
        SettingCase{u"\tip_0=10.0.0.1", true, 0, {10, 0, 0, 1}},
        SettingCase{u"\tip_4=1.2.3.4 x", true, 16, {1, 2, 3, 4}},  // text after it ignored
        SettingCase{u"\tip_5=1.2.3.4", false, 0, {}}, SettingCase{u"\tip_0 =1.2.3.4", false, 0, {}},
        SettingCase{u"\tip_0=1.2.3", false, 0, {}},
        SettingCase{u"ip_0=10.0.0.1", false, 0, {}},  // no TAB
        SettingCase{u"\tmac=00-1a-2B-03-04-05", true, 20, {0x00, 0x1A, 0x2B, 0x03, 0x04, 0x05}},
        SettingCase{u"\tmac=00-1a-2B", false, 0, {}},
        SettingCase{u"\tnetname=ABCDEFGHIJKLMNOPQRST",
                    true,
                    26,
                    {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
                     0}},  // cut at 16 without terminator; the next field follows
        SettingCase{u"\tnetname=a\\5Cb\\E9", true, 26, {'a', 0x5C, 'b', 0xE9, 0}},
        SettingCase{u"\ttext16_3=pw", true, 42 + 48, {'p', 'w', 0}},
        SettingCase{u"\ttext16_4=pw", false, 0, {}},
        SettingCase{u"\ttext32_4=smtp", true, 106 + 128, {'s', 'm', 't', 'p', 0}},
        SettingCase{u"\tnumer16_0=65535", true, 266, {0xFF, 0xFF}},
        SettingCase{u"\tnumer16_6=123456", true, 278, {0x39, 0x30}},  // 12345
        SettingCase{u"\tnumer16_0=65536", false, 0, {}}, SettingCase{u"\tnumer16_0=", false, 0, {}},
        SettingCase{u"\tnumer16_0=80x", false, 0, {}}, SettingCase{u"\tnumer16_7=1", false, 0, {}},
        SettingCase{u"\tnumer8_2=255", true, 282, {255}},
        SettingCase{u"\tnumer8_0=256", false, 0, {}},
        SettingCase{u"\tbit8_0=30", true, 283, {0x09}},
        SettingCase{u"\tbit8_0=", true, 283, {0x00}}, SettingCase{u"\tbit8_0=8", false, 0, {}},
        SettingCase{u"\tbit8_1=0", false, 0, {}}, SettingCase{u"\tport=80", false, 0, {}},
        SettingCase{u"", false, 0, {}}));

// The section stops before the next header, which is left as FirstLine, so later lines are not
// coded; a text with no header is coded to its end.
TEST(SettingsSection, EndsAtAHeaderOrTheEndOfTheText) {
  KVAImages a;
  const std::u16string lines = Lines({u"\tip_0=1.2.3.4", u"#logic", u"\tip_1=9.9.9.9"});
  TConfigText text(lines);
  ASSERT_TRUE(CodeKVASettings(text, *a.Config));
  EXPECT_EQ(text.FirstLine(), u"#logic");
  EXPECT_EQ(a.Config->IP[1], (TIpAddress{0, 0, 0, 0}));

  // The header alone, at the very end of the text, codes nothing and succeeds.
  TConfigText empty(u"");
  EXPECT_TRUE(CodeKVASettings(empty, *a.Config));
  TConfigText last(u"\tnumer8_0=7");
  EXPECT_TRUE(CodeKVASettings(last, *a.Config));
  EXPECT_EQ(a.Config->Numer8[0], 7);
}

// Coding stops at the first bad line: earlier lines stay written, including the leading groups of
// the bad address, and the message quotes the line.
TEST(SettingsSection, LaterKeysWinAndEarlierLinesStayWrittenOnFailure) {
  KVBImages b;
  EXPECT_FALSE(b.Code(
      Lines({u"#settings", u"\tnumer8_0=1", u"\tnumer8_0=2", u"\tip_0=1.2.x.4", u"\tnumer8_1=9"})));
  EXPECT_EQ(b.Config->Numer8[0], 2);
  EXPECT_EQ(b.Config->Numer8[1], 0);
  // The failing address already stored its leading groups.
  EXPECT_EQ(b.Config->IP[0], (TIpAddress{1, 2, 0, 0}));
  EXPECT_EQ(CodeLastError(), u"Błąd konfiguracji: nieznane ustawienie \"ip_0=1.2.x.4\".");
}

// An empty line inside the section is an unknown setting and is reported as an empty line.
TEST(SettingsSection, AnEmptyLineFailsWithAnEmptyLastLine) {
  KVAImages a;
  EXPECT_FALSE(a.Code(Lines({u"#settings", u"\tip_0=1.2.3.4", u"", u"\tip_1=1.2.3.4"})));
  EXPECT_EQ(LastInfo(), ceUnknownSetting);
  EXPECT_EQ(LastLine(), u"");
}

// When appending, the section is skipped whole: the bad line raises nothing and Numer16[0] keeps
// the 80 from the first coding.
TEST(SettingsSection, AnAppendingCodingSkipsTheSection) {
  KVAImages a;
  ASSERT_TRUE(a.Code(Lines({u"#settings", u"\tnumer16_0=80"})));
  EXPECT_TRUE(a.Code(Lines({u"#settings", u"\tnumer16_0=81", u"\tgarbage"}), true, true));
  EXPECT_EQ(a.Config->Numer16[0], 80);
}

}  // namespace
}  // namespace trivane
