// The tag language without a server: texts, numbers, tags and answers.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "link/utf16.h"
#include "panel/panel_tags.h"
#include "panel/panel_text.h"

namespace trivane {
namespace {

// Converts to UTF-8 so that a failing comparison prints readable text.
std::string U8(std::u16string_view s) {
  return Utf16ToUtf8(s);
}

// PosFromIdx takes a one-based start index and returns the one-based position of the key, or 0
// when none is found. From index 2, ">ab>" skips its first ">" and finds the one at 4.
TEST(PanelText, PosFromIdxCountsFromOneAndStopsAtTheEnd) {
  EXPECT_EQ(PosFromIdx(u'>', u"<m0?>", 1), 5u);
  EXPECT_EQ(PosFromIdx(u'>', u">ab>", 2), 4u);
  EXPECT_EQ(PosFromIdx(u'>', u"ab", 1), 0u);
  // An index at or past the length finds nothing, even where the key stands.
  EXPECT_EQ(PosFromIdx(u'>', u"ab>", 3), 0u);
  // DelFirst2AndLast1 strips the "<", the kind letter and the closing ">", and gives an empty text
  // when there is no more than that.
  EXPECT_EQ(DelFirst2AndLast1(u"<d3=h>"), u"3=h");
  EXPECT_EQ(DelFirst2AndLast1(u"<d"), u"");
}

// A plain text and the form CodeStr must give for it.
struct CodeCase {
  std::u16string plain;
  std::u16string coded;
};

class PanelCodeStr : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PanelCodeStr, EscapesWhatCouldBreakATag) {
  EXPECT_EQ(U8(CodeStr(GetParam().plain)), U8(GetParam().coded));
}

// Angle brackets, backslash, CR and LF each become a backslash and two upper-case hex digits, and
// NUL becomes "\00". The euro sign takes four digits, while letters such as "ł" and "ó" pass
// unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, PanelCodeStr,
                         ::testing::Values(CodeCase{u"abc", u"abc"}, CodeCase{u"a<b", u"a\\3Cb"},
                                           CodeCase{u"x>y\\z", u"x\\3Ey\\5Cz"},
                                           CodeCase{u"\r\n", u"\\0D\\0A"},
                                           CodeCase{u"\u20AC", u"\\20AC"},
                                           CodeCase{u"\u0142\u00F3", u"\u0142\u00F3"},
                                           CodeCase{std::u16string(1, u'\0'), u"\\00"}));

// An escaped text and the text DecodeStr must give for it.
struct DecodeCase {
  std::u16string coded;
  std::u16string plain;
};

class PanelDecodeStr : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PanelDecodeStr, TakesTwoHexDigitsAfterEachBackslash) {
  EXPECT_EQ(DecodeStr(GetParam().coded), GetParam().plain);
}

// Lower-case hex digits decode as well, and digits that are not hex give NUL, as "\zz!" shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelDecodeStr,
    ::testing::Values(DecodeCase{u"\\41", u"A"}, DecodeCase{u"a\\3Cb", u"a<b"},
                      DecodeCase{u"\\3c", u"<"},
                      // Only two digits are read: the euro sign does not come back.
                      DecodeCase{u"\\20AC", u" AC"},
                      DecodeCase{u"\\zz!", std::u16string(1, u'\0') + u"!"},
                      // A cut escape at the end consumes what is left.
                      DecodeCase{u"ab\\4", u"ab" + std::u16string(1, u'\0')}));

// TryStrToInt takes a leading space but not a trailing one, and refuses 2147483648 as beyond 32
// bits. The minimum is spelled -2147483647 - 1 because 2147483648 is no int literal.
// FloatToStrGeneral writes the given mark, drops a zero fraction and uses an "E" exponent for
// 1.0e10.
TEST(PanelText, NumbersOfTagsAndAnswers) {
  EXPECT_EQ(TryStrToInt(u"-12"), -12);
  EXPECT_EQ(TryStrToInt(u" 7"), 7);
  EXPECT_EQ(TryStrToInt(u"2147483647"), 2147483647);
  EXPECT_EQ(TryStrToInt(u"-2147483648"), -2147483647 - 1);
  for (const std::u16string_view bad : {u"", u"-", u"1a", u"2147483648", u"1 ", u"1.0"}) {
    EXPECT_FALSE(TryStrToInt(bad)) << U8(bad);
  }
  EXPECT_EQ(TryStrToFloat(u"1,5", u','), 1.5f);
  EXPECT_EQ(TryStrToFloat(u"-2.25", u'.'), -2.25f);
  EXPECT_EQ(TryStrToFloat(u"1E3", u'.'), 1000.0f);
  EXPECT_FALSE(TryStrToFloat(u"1.5", u','));
  EXPECT_FALSE(TryStrToFloat(u"abc", u'.'));
  EXPECT_FALSE(TryStrToFloat(u"inf", u'.'));
  EXPECT_EQ(U8(FloatToStrGeneral(0.0f, u',')), "0");
  EXPECT_EQ(U8(FloatToStrGeneral(1.5f, u',')), "1,5");
  EXPECT_EQ(U8(FloatToStrGeneral(-12.25f, u'.')), "-12.25");
  EXPECT_EQ(U8(FloatToStrGeneral(1234567.0f, u'.')), "1234567");
  EXPECT_EQ(U8(FloatToStrGeneral(1.0e10f, u'.')), "1E10");
}

// A text, the decimal mark to read it with, and the value expected, or nullopt where it must be
// refused.
struct FloatCase {
  std::u16string text;
  char16_t separator;
  std::optional<float> value;
};

class PanelTryStrToFloat : public ::testing::TestWithParam<FloatCase> {};

TEST_P(PanelTryStrToFloat, TakesOneSignAndFiniteValuesOnly) {
  EXPECT_EQ(TryStrToFloat(GetParam().text, GetParam().separator), GetParam().value)
      << U8(GetParam().text);
}

// One sign before the digits and one in the exponent are allowed. Values beyond float range such
// as 1e39, as well as nan and inf, are refused. Spaces on both sides are taken here, unlike
// TryStrToInt's trailing space.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanelTryStrToFloat,
    ::testing::Values(FloatCase{u"1.5", u'.', 1.5f}, FloatCase{u"1,5", u',', 1.5f},
                      FloatCase{u"-2", u'.', -2.0f}, FloatCase{u"+3", u'.', 3.0f},
                      FloatCase{u"1e3", u'.', 1000.0f}, FloatCase{u"+2,5e+2", u',', 250.0f},
                      FloatCase{u"-1E-2", u'.', -0.01f}, FloatCase{u" 7 ", u'.', 7.0f},
                      FloatCase{u"++1", u'.', std::nullopt}, FloatCase{u"+-1", u'.', std::nullopt},
                      FloatCase{u"-+1", u'.', std::nullopt}, FloatCase{u"--1", u'.', std::nullopt},
                      FloatCase{u"+", u'.', std::nullopt}, FloatCase{u"1e+-3", u'.', std::nullopt},
                      FloatCase{u"1e39", u'.', std::nullopt},
                      FloatCase{u"-1e39", u'.', std::nullopt},
                      FloatCase{u"nan", u'.', std::nullopt}, FloatCase{u"inf", u'.', std::nullopt},
                      FloatCase{u"-inf", u'.', std::nullopt}, FloatCase{u"1.5", u',', std::nullopt},
                      FloatCase{u"1-2", u'.', std::nullopt}, FloatCase{u"", u'.', std::nullopt}));

// Tags applied to a fresh mirror: what each request changes.
struct TagCase {
  // Becomes the test's name through the generator closing the instantiation, so it must be a valid
  // test name.
  const char* name;
  std::u16string request;
  // Receives the mirror after ApplyRequestTags and sets its own expectations.
  std::function<void(const TTrivaneMap&)> check;
};

// Compares only the output values and the ask and send flags with a fresh mirror. Numer and Text
// are left out, so a refused write shows as its flag staying false.
void NothingChanged(const TTrivaneMap& m) {
  const TTrivaneMap fresh;
  EXPECT_EQ(m.D_Out, fresh.D_Out);
  EXPECT_EQ(m.A_Out, fresh.A_Out);
  EXPECT_EQ(m.DA_Req, fresh.DA_Req);
  EXPECT_EQ(m.DA_Snd, fresh.DA_Snd);
  EXPECT_EQ(m.N_Req, fresh.N_Req);
  EXPECT_EQ(m.N_Snd, fresh.N_Snd);
  EXPECT_EQ(m.T_Req, fresh.T_Req);
  EXPECT_EQ(m.T_Snd, fresh.T_Snd);
}

class PanelTags : public ::testing::TestWithParam<TagCase> {};

// Every case is parsed with a comma as the decimal mark.
TEST_P(PanelTags, ChangeTheMirror) {
  TTrivaneMap map;
  ApplyRequestTags(map, GetParam().request, u',');
  GetParam().check(map);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelTags,
    ::testing::Values(
        TagCase{"DigitalHigh", u"<d3=h>\r\n",
                [](const TTrivaneMap& m) {
                  // A digital write marks its group, 3 / 8 = 0, to be sent but not asked for.
                  EXPECT_TRUE(m.D_Out[3]);
                  EXPECT_TRUE(m.DA_Snd[0]);
                  EXPECT_FALSE(m.DA_Req[0]);
                }},
        TagCase{"DigitalLowInGroup7", u"<d63=l>",
                [](const TTrivaneMap& m) {
                  // Point 63 lies in group 63 / 8 = 7.
                  EXPECT_FALSE(m.D_Out[63]);
                  EXPECT_TRUE(m.DA_Snd[7]);
                }},
        TagCase{"Group", u"<m2?>",
                [](const TTrivaneMap& m) {
                  // Asking for a group marks it both asked for and to be sent.
                  EXPECT_TRUE(m.DA_Req[2]);
                  EXPECT_TRUE(m.DA_Snd[2]);
                }},
        TagCase{"GroupOutOfRange", u"<m8?>", NothingChanged},
        TagCase{"PointOutOfRange", u"<d64=h>", NothingChanged},
        TagCase{"TextOutOfRange", u"<t127=x><t127?>", NothingChanged},
        TagCase{"DigitalWithoutNumber", u"<d=h>", NothingChanged},
        TagCase{"UpperCaseHighAndLow", u"<d3=H><d4=L>", NothingChanged},
        TagCase{"FourDigitNumber", u"<d0003=h>", NothingChanged},
        TagCase{"GroupWithTrailingText", u"<m1?x>", NothingChanged},
        TagCase{"NoClosingBracket", u"<d3=h", NothingChanged},
        TagCase{"AnalogEmptyIsZero", u"<a5=7><a5=>",
                [](const TTrivaneMap& m) {
                  // The second write has an empty value, which reads as zero and replaces the 7.
                  EXPECT_EQ(m.A_Out[5], 0.0f);
                  EXPECT_TRUE(m.DA_Snd[0]);
                }},
        TagCase{"AnalogRegional", u"<a9=2,5>",
                [](const TTrivaneMap& m) {
                  // With the comma as mark, "2,5" is 2.5, and point 9 lies in group 1.
                  EXPECT_EQ(m.A_Out[9], 2.5f);
                  EXPECT_TRUE(m.DA_Snd[1]);
                }},
        TagCase{"AnalogNotANumber", u"<a9=2.5><a10=x>", NothingChanged},
        TagCase{"AnalogTwoSigns", u"<a0=++1><a1=+-1><a2=-+1>", NothingChanged},
        TagCase{"AnalogNotFinite", u"<a0=1e39><a1=nan><a2=inf>", NothingChanged},
        TagCase{"AnalogOneSign", u"<a0=+3><a1=-2>",
                [](const TTrivaneMap& m) {
                  // One sign each is accepted, plus or minus.
                  EXPECT_EQ(m.A_Out[0], 3.0f);
                  EXPECT_EQ(m.A_Out[1], -2.0f);
                }},
        TagCase{"NumberWrite", u"<n4=-17>",
                [](const TTrivaneMap& m) {
                  // A number write stores the value and marks that number to be sent.
                  EXPECT_EQ(m.Numer[4], -17);
                  EXPECT_TRUE(m.N_Snd[4]);
                }},
        TagCase{"NumberRead", u"<n63?>", [](const TTrivaneMap& m) { EXPECT_TRUE(m.N_Req[63]); }},
        TagCase{"NumberNotAnInteger", u"<n4=1.5><n5=>", NothingChanged},
        TagCase{"TextWriteDecoded", u"<t0=a\\3Cb\\3E>",
                [](const TTrivaneMap& m) {
                  // The escapes \3C and \3E are decoded before the text is stored.
                  EXPECT_EQ(m.Text[0], u"a<b>");
                  EXPECT_TRUE(m.T_Snd[0]);
                }},
        TagCase{"TextRead", u"<t126?>", [](const TTrivaneMap& m) { EXPECT_TRUE(m.T_Req[126]); }},
        // Kinds go m, d, a, n, t; within a kind in order, so the later write wins.
        TagCase{"SameKindInOrder", u"<d1=h><d1=l><n2=5><n2=6>",
                [](const TTrivaneMap& m) {
                  // Tags of one kind apply left to right, so the later low and the later 6 win.
                  EXPECT_FALSE(m.D_Out[1]);
                  EXPECT_EQ(m.Numer[2], 6);
                }},
        // Group tags are cut first: this one runs to the first ">" and swallows the digital
        // tag, so neither has an effect.
        TagCase{"GroupTagsAreCutFirst", u"<m<d0=h>1?><d5=h",
                [](const TTrivaneMap& m) {
                  // The cut "<m<d0=h>" has the rest "<d0=h", which holds no index, so it fails as
                  // a group. The remaining "<d5=h" has no ">", so no tag applies.
                  EXPECT_FALSE(m.D_Out[0]);
                  EXPECT_FALSE(m.DA_Req[1]);
                  EXPECT_FALSE(m.D_Out[5]);
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// A group marked only to be sent is reported too, from its inputs, with its eight analog values
// after the digital ones. After "<d3=h>", d3 therefore reads l although D_Out[3] is high.
TEST(PanelAnswer, ReportsGroupsNumbersAndTextsAskedFor) {
  TTrivaneMap map;
  ApplyRequestTags(map, u"<d3=h>", u',');
  std::string expected;
  for (int k = 0; k < 8; ++k) expected += "<d" + std::to_string(k) + "=l>";
  for (int k = 0; k < 8; ++k) expected += "<a" + std::to_string(k) + "=0>";
  EXPECT_EQ(U8(BuildAnswer(map, u',')), expected);

  // Group 1 covers points 8 to 15, so D_Inp[9] and A_Inp[10] appear, with analog values in the
  // comma form. The asked-for number and the escaped text follow the group's last analog, and
  // group 0 is not reported.
  TTrivaneMap other;
  other.D_Inp[9] = true;
  other.A_Inp[10] = 1.5f;
  other.Numer[3] = 42;
  other.Text[2] = u"x<y";
  ApplyRequestTags(other, u"<m1?><n3?><t2?>", u',');
  const std::string answer = U8(BuildAnswer(other, u','));
  EXPECT_NE(answer.find("<d8=l><d9=h>"), std::string::npos);
  EXPECT_NE(answer.find("<a10=1,5>"), std::string::npos);
  EXPECT_NE(answer.find("<a15=0><n3=42><t2=x\\3Cy>"), std::string::npos);
  EXPECT_EQ(answer.find("<d0="), std::string::npos);
}

// Each "&"-separated part of the query is percent-decoded as UTF-8, with "+" as a space, and ends
// in CR LF. Empty parts are dropped, a target without a query gives an empty text, and escapes
// that are not valid stay as written.
TEST(PanelRequestText, KeepsTheOrderOfTheQueryAndDecodesEachPart) {
  EXPECT_EQ(RequestTextFromTarget("/trivane.cgi?%3Cd1%3Dh%3E&%3Cd1%3Dl%3E"),
            u"<d1=h>\r\n<d1=l>\r\n");
  EXPECT_EQ(RequestTextFromTarget("/x?a+b&&%C5%82"), u"a b\r\n\u0142\r\n");
  EXPECT_EQ(RequestTextFromTarget("/trivane.cgi"), u"");
  EXPECT_EQ(RequestTextFromTarget("/x?%zz%4"), u"%zz%4\r\n");
}

}  // namespace
}  // namespace trivane
