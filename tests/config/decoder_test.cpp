// The decoder's text, character for character: layout of the sections, the layout choice, pins,
// modes, parameters, circuits and variables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/decode_macro.h"
#include "config/decoder_fixture.h"

namespace trivane::testing {
namespace {

using Lines16 = std::vector<std::u16string>;

// The settings section of an all-zero image.
const std::u16string kZeroSettings =
    u"#settings\r\n"
    u"\tip_0=0.0.0.0\r\n\tip_1=0.0.0.0\r\n\tip_2=0.0.0.0\r\n\tip_3=0.0.0.0\r\n\tip_4=0.0.0.0\r\n"
    u"\tmac=00-00-00-00-00-00\r\n\tnetname=\r\n"
    u"\ttext16_0=\r\n\ttext16_1=\r\n\ttext16_2=\r\n\ttext16_3=\r\n"
    u"\ttext32_0=\r\n\ttext32_1=\r\n\ttext32_2=\r\n\ttext32_3=\r\n\ttext32_4=\r\n"
    u"\tnumer16_0=0\r\n\tnumer16_1=0\r\n\tnumer16_2=0\r\n\tnumer16_3=0\r\n\tnumer16_4=0\r\n"
    u"\tnumer16_5=0\r\n\tnumer16_6=0\r\n"
    u"\tnumer8_0=0\r\n\tnumer8_1=0\r\n\tnumer8_2=0\r\n\tbit8_0=\r\n";

TEST(DecoderText, AllZeroKVAImageWithNoEmptyHasOnlySettingsAndHeaders) {
  KVAImages a;
  EXPECT_EQ(Decode(a, true), u"#version=V4.1.0KVAC\r\n" + kZeroSettings +
                                 u"#logic\r\n#dcircuit\r\n#acircuit\r\n#text\r\n");
}

TEST(DecoderText, AllZeroKVAImageWithoutNoEmptyListsEverything) {
  KVAImages a;
  const char16_t hex[] = u"0123456789ABCDEF";
  auto hh = [&](int n) { return std::u16string{hex[n >> 4], hex[n & 15]}; };
  std::u16string expected = u"#version=V4.1.0KVAC\r\n" + kZeroSettings + u"#logic\r\n";
  for (int m = 0; m < 40; ++m) expected += u"\tM" + hh(m) + u":---\r\n";
  expected += u"#dcircuit\r\n";
  for (int c = 1; c <= 253; ++c) expected += u"\tdcirc_" + hh(c) + u"=\"\" 'OR'\r\n";
  expected += u"#acircuit\r\n";
  for (int c = 1; c <= 31; ++c) expected += u"\tacirc_" + hh(c) + u"=\"\"\r\n";
  // All 128 text variables: the coder takes 7F as well.
  expected += u"#text\r\n";
  for (int t = 0; t <= 127; ++t) expected += u"\ttext_" + hh(t) + u"=\r\n";
  EXPECT_EQ(Decode(a, false), expected);
}

TEST(DecoderText, AllZeroKVBImageListsNumbersOnlyWhenSet) {
  KVBImages b;
  b.Vars->Var_Numer[0] = -5;
  b.Vars->Var_Numer[0x3F] = std::numeric_limits<std::int32_t>::min();
  const std::u16string text = Decode(b, true);
  EXPECT_TRUE(text.starts_with(u"#version=V4.1.0KVBC\r\n" + kZeroSettings +
                               u"#logic\r\n#dcircuit\r\n#acircuit\r\n#text\r\n#numer\r\n"));
  EXPECT_EQ(Section(text, u"#numer"), (Lines16{u"\tnumer_00=-5", u"\tnumer_3F=-2147483648"}));
  EXPECT_EQ(Section(Decode(b, false), u"#acircuit").size(), 253u);
  EXPECT_EQ(Section(Decode(b, false), u"#text").size(), 64u);
}

TEST(DecoderText, WorkedExamplePortN) {
  KVAImages a;
  TTrivaneKVAConfig& c = *a.Config;
  c.CellType[0] = 2;
  TSetting_Macro& m = c.Set_Macro[0];
  m.Inp_Circuit[0] = 0x01;
  m.Inp_Config[0] = 0x06;
  m.Out_Circuit[0] = 0x02;
  m.Out_Config[0] = 0x11;
  m.Out_Time[0] = 0x12;
  m.Cnf0[0] = 0x81;
  m.Cnf1[0] = 3;
  c.Param_Cell[1] = 150;
  c.Param_Cell[2] = 5;
  StrToArray(u"Brama", c.Set_Text[2].data(), 32);
  EXPECT_EQ(
      Section(Decode(a, true), u"#logic"),
      Lines16{u"\tM00:PORTN*8-1(I \"d01\" '/')[O \"d02\" '^1.5;0.05~']BITS00`70`TXT10C`Brama`"});
  const Lines16 all = Section(Decode(a, false), u"#logic");
  ASSERT_EQ(all.size(), 8u + 39u);
  EXPECT_EQ(all[1], u"\tM00:PORTN*8-2(I)[O]");
  EXPECT_EQ(all[7], u"\tM00:PORTN*8-8(I)[O]");
  // A free cell keeps its prefix, so that the coder keeps placing by prefix after it.
  EXPECT_EQ(all[8], u"\tM01:---");
}

// Code 2 is PORTN in the current numbering and OLD_PORT1 in the one before 4.1.
struct LayoutCase {
  bool kvb;
  const char16_t* version;
  char16_t pcb;
  const char16_t* firstLine;  // nullptr: empty logic section
};

class DecoderLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DecoderLayout, ChoosesTheNumberingByVersionAndBoard) {
  const LayoutCase& c = GetParam();
  std::u16string text;
  if (c.kvb) {
    KVBImages b;
    b.Config->CellType[0] = 2;
    text = Decode(b, false, c.version, c.pcb);
  } else {
    KVAImages a;
    a.Config->CellType[0] = 2;
    text = Decode(a, false, c.version, c.pcb);
  }
  const Lines16 logic = Section(text, u"#logic");
  if (c.firstLine == nullptr) {
    EXPECT_TRUE(logic.empty());
  } else {
    ASSERT_FALSE(logic.empty());
    EXPECT_EQ(logic[0], c.firstLine);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderLayout,
    ::testing::Values(LayoutCase{false, u"V4.1.0", u'C', u"\tM00:PORTN*8-1(I)[O]"},
                      LayoutCase{false, u"V4.1.2", u'D', u"\tM00:PORTN*8-1(I)[O]"},
                      LayoutCase{false, u"V4.0.9", u'C', u"\tM00:OLD_PORT1*8-1(I)[O]"},
                      LayoutCase{false, u"V4.0.1", u'D', u"\tM00:OLD_PORT1*8-1(I)[O]"},
                      LayoutCase{false, u"V4.1.0", u'B', nullptr},
                      LayoutCase{false, u"V4.0.1", u'B', nullptr},
                      LayoutCase{false, u"V4.1.0", u'X', nullptr},
                      LayoutCase{true, u"V4.1.0", u'C', u"\tM00:PORTN*8-1(I)[O]"},
                      LayoutCase{true, u"V4.1.0", u'X', u"\tM00:PORTN*8-1(I)[O]"},
                      LayoutCase{true, u"V4.0.1", u'C', nullptr},
                      LayoutCase{true, u"V4.1.0", u'B', nullptr}));

TEST(DecoderLogic, UnknownCodesWriteNothing) {
  KVAImages a;
  a.Config->CellType[0] = 83;  // past the KVA table
  a.Config->CellType[1] = 95;  // a KVB-only element
  a.Config->CellType[2] = 255;
  Lines16 logic = Section(Decode(a, false), u"#logic");
  ASSERT_EQ(logic.size(), 37u);
  EXPECT_EQ(logic[0], u"\tM03:---");
  a.Config->CellType[3] = 59;  // past the table before 4.1
  logic = Section(Decode(a, false, u"V4.0.1"), u"#logic");
  ASSERT_EQ(logic.size(), 36u);
  EXPECT_EQ(logic[0], u"\tM04:---");
}

TEST(DecoderLogic, ConstantsNullPinsAndModes) {
  KVBImages b;
  TTrivaneKVBConfig& c = *b.Config;
  c.CellType[0] = 97;  // ASTROCLK: (IA1,IA2,IU1,IU2)[NULL,F1,F2]
  TSetting_Macro& m = c.Set_Macro[0];
  m.Inp_Circuit = {254, 255, 0, 0, 0, 0, 0, 0};
  m.Inp_Config = {0x0E, 0x0A, 0x01, 0xE0, 0, 0, 0, 0};
  m.Out_Circuit = {9, 254, 255, 0, 0, 0, 0, 0};
  m.Out_Config = {0xFF, 0, 0, 0, 0, 0, 0, 0};  // a NULL pin shows its mode, never its circuit
  m.Cnf1[2] = 0;
  c.D_CirName[9][0] = 'x';
  EXPECT_EQ(Section(Decode(b, true), u"#logic")[0],
            u"\tM00:ASTROCLK*2-1(IA1 \"d=0\" '|',IA2 \"d=1\" '\\',IU1 '~',IU2 'f')"
            u"[NULL '|g0;0~',F1 \"d=0\",F2 \"d=1\"]BYTE12`0`BYTE13`0`");
  // No circuit is used, so circuit 9 keeps its number.
  EXPECT_EQ(Section(Decode(b, true), u"#dcircuit"), Lines16{u"\tdcirc_09=\"x\" 'OR'"});
}

struct ModeCase {
  std::uint8_t config;
  std::uint8_t time;
  const char16_t* text;
};

class DecoderModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DecoderModes, WritesEdgeFunctionTimesAndNegation) {
  std::array<std::int32_t, 16> cells{};
  cells[1] = 150;
  cells[2] = 5;
  cells[3] = -250;
  cells[4] = std::numeric_limits<std::int32_t>::max();
  EXPECT_EQ(Get_DConfig(GetParam().config, GetParam().time, cells), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderModes,
    ::testing::Values(ModeCase{0x00, 0x12, u""}, ModeCase{0x01, 0, u"~"}, ModeCase{0x02, 0, u"#"},
                      ModeCase{0x06, 0, u"/"}, ModeCase{0x0A, 0, u"\\"}, ModeCase{0x0E, 0, u"|"},
                      ModeCase{0x0C, 0, u""},  // edge bits without their enable
                      ModeCase{0x11, 0x12, u"^1.5;0.05~"},
                      ModeCase{0xC0, 0x21, u"^^^^^^^^^^^^0.05;1.5"},
                      ModeCase{0xD6, 0x30, u"/m-2.5;0"}, ModeCase{0xE0, 0x12, u"f"},
                      ModeCase{0xFF, 0x04, u"|g0;21474836.47~"}));

TEST(DecoderParams, AlwaysWrittenBytesKeepAnElementWithNoEmpty) {
  KVAImages a;
  a.Config->CellType[5] = 49;  // ERROR*8-?(R)[E]
  a.Config->Set_Macro[5].Cnf0[7] = 255;
  const Lines16 logic = Section(Decode(a, true), u"#logic");
  ASSERT_EQ(logic.size(), 8u);
  EXPECT_EQ(logic[0], u"\tM05:ERROR*8-1(R)[E]BYTE00`0`");
  EXPECT_EQ(logic[7], u"\tM05:ERROR*8-8(R)[E]BYTE00`255`");
}

TEST(DecoderParams, ValuesVariablesAndWhatHasNone) {
  KVAImages a;
  TTrivaneKVAConfig& c = *a.Config;
  StrToArray(u"tekst", c.Set_Text[0].data(), 32);
  c.Set_Numer[0] = 12345;
  c.Set_Numer[1] = -90061;  // no time of day
  c.CellType[0] = 41;       // CORR_AMPLIFIER: VAR0k3 and VAR1k3, k = 0..7
  c.Set_Macro[0].Cnf0 = {1, 129, 255, 0, 2, 3, 65, 128};
  c.Set_Macro[0].Cnf1 = {1, 0, 0, 0, 0, 0, 0, 0};
  c.CellType[1] = 32;  // CLOCK*8: VAR0e0 and VAR1e0
  c.Set_Macro[1].Cnf0[0] = 1;
  c.Set_Macro[1].Cnf1[0] = 2;
  c.CellType[2] = 36;  // BUTTON*8: TXT0e0
  c.Set_Macro[2].Cnf0 = {1, 2, 130, 65, 0, 0, 0, 0};
  c.CellType[3] = 34;  // DAY*4: BITS0(4e+k)k, bytes 12..15 in Cnf1
  c.Set_Macro[3].Cnf1[7] = 0x81;
  const Lines16 logic = Section(Decode(a, true), u"#logic");
  // 0: none; 3: a constant 0; 65: past the 64 numbers; 128 likewise.
  EXPECT_EQ(logic[0],
            u"\tM00:CORR_AMPLIFIER*1-1{+,-}<O,O,O,O,O,O,O,O>VAR003C`1.2345`VAR013V`00`"
            u"VAR023V`7E`VAR043C`-9.0061`VAR103C`1.2345`");
  EXPECT_EQ(logic[1], u"\tM01:CLOCK*8-1[O]VAR000C`03:25:45`VAR101C`-90061`");
  // An empty constant text is no text.
  EXPECT_EQ(logic[2], u"\tM02:BUTTON*8-1(I)[O]TXT00C`tekst`");
  EXPECT_EQ(logic[3], u"\tM02:BUTTON*8-3(I)[O]TXT00V`01`");
  EXPECT_EQ(logic[4], u"\tM03:DAY*4-4[O,O]BITS03`70`");
  EXPECT_EQ(logic.size(), 5u);
}

TEST(DecoderParams, OldAnalogInputsWithoutAPlaceAreLeftOutWhenEmpty) {
  KVAImages a;
  a.Config->CellType[0] = 42;  // OLD_AINP0: instances 1..3 have a place
  a.Config->Set_Macro[0].Out_Circuit[5] = 1;
  const Lines16 logic = Section(Decode(a, false, u"V4.0.1"), u"#logic");
  EXPECT_EQ(logic[0], u"\tM00:OLD_AINP0*8-1<O>");
  EXPECT_EQ(logic[2], u"\tM00:OLD_AINP0*8-3<O>");
  // Instance 6 is connected: kept, so the coder reports it rather than losing it silently.
  EXPECT_EQ(logic[3], u"\tM00:OLD_AINP0*8-6<O \"a01\">");
  EXPECT_EQ(logic[4], u"\tM01:---");
}

TEST(DecoderCircuits, ModesAliasesAndNumbering) {
  KVAImages a;
  TTrivaneKVAConfig& c = *a.Config;
  c.CellType[0] = 7;  // BUF*8-?(I)[O]
  c.Set_Macro[0].Inp_Circuit = {5, 0, 2, 0, 0, 0, 0, 0};
  c.Set_Macro[0].Out_Circuit = {2, 0, 0, 0, 0, 0, 0, 0};
  StrToArray(u"pi\u00E6", c.D_CirName[5].data(), 8);
  c.D_CirParam[5] = 0x32;
  c.D_CirAlias[5] = 1;
  StrToArray(u"alias", c.Set_Text[0].data(), 32);
  StrToArray(u"dwa", c.D_CirName[2].data(), 8);
  c.D_CirParam[2] = 0x03;
  c.D_CirAlias[2] = 65;  // past the table
  StrToArray(u"wolny", c.D_CirName[1].data(), 8);
  c.D_CirParam[1] = 0x70;
  const std::u16string text = Decode(a, true);
  // Circuits are numbered in the order the logic first uses them, as the coder numbers them.
  EXPECT_EQ(Section(text, u"#logic"),
            (Lines16{u"\tM00:BUF*8-1(I \"d01\")[O \"d02\"]", u"\tM00:BUF*8-3(I \"d02\")[O]"}));
  EXPECT_EQ(Section(text, u"#dcircuit"),
            (Lines16{u"\tdcirc_01=\"pi\\E6\" `alias` 'XOR' !X8!", u"\tdcirc_02=\"dwa\"",
                     u"\tdcirc_03=\"wolny\" 'AND'"}));
}

// A text without circuit lines leaves its circuits unnamed; coding the decoded text names them
// by their numbers, and so does the decoder.
TEST(DecoderCircuits, UsedCircuitsWithoutNameShowTheNameCodingGivesThem) {
  KVAImages a;
  ASSERT_TRUE(a.Code(
      Lines({u"#logic", u"\tM00:ABUFOR*8-1{I \"a07\"}<O \"a03\">", u"\tM01:BUF*8-1(I \"d09\")"})));
  const std::u16string text = Decode(a, true);
  EXPECT_EQ(Section(text, u"#dcircuit"), Lines16{u"\tdcirc_01=\"temp_D01\" 'OR'"});
  EXPECT_EQ(Section(text, u"#acircuit"),
            (Lines16{u"\tacirc_01=\"temp_A01\"", u"\tacirc_02=\"temp_A02\""}));
  KVAImages recoded;
  ASSERT_TRUE(recoded.Code(text));
  EXPECT_EQ(Decode(recoded, true), text);
}

// The characters the circuit line is split at are escaped where the coder would misread them,
// and only there; a constant text shared with a parameter is written alike in both places.
TEST(DecoderCircuits, QuoteCharactersAreEscapedWhereTheyWouldClash) {
  KVAImages a;
  TTrivaneKVAConfig& c = *a.Config;
  c.CellType[0] = 36;  // BUTTON*8-?(I)[O], TXT0e0
  c.Set_Macro[0].Inp_Circuit = {1, 2, 3, 4, 0, 0, 0, 0};
  c.Set_Macro[0].Cnf0 = {1, 2, 3, 0, 0, 0, 0, 0};
  const char16_t* names[] = {u"a\"b'c!", u"x!y", u"pq", u"n"};
  const char16_t* texts[] = {u"it's!", u"one!X4!", u"two!!"};
  for (int k = 0; k < 4; ++k) StrToArray(names[k], c.D_CirName[k + 1].data(), 8);
  for (int k = 0; k < 3; ++k) StrToArray(texts[k], c.Set_Text[k].data(), 32);
  c.D_CirAlias[1] = 1;     // its "'" hides the logic
  c.D_CirParam[2] = 0x11;  // the name's "!" hides the multiplier
  c.D_CirAlias[3] = 2;     // the alias holds a multiplier keyword between "!"
  c.D_CirAlias[4] = 3;     // harmless
  c.A_CirName[1][0] = '"';
  c.A_CirName[1][1] = '\'';
  const std::u16string text = Decode(a, true);
  EXPECT_EQ(
      Section(text, u"#dcircuit"),
      (Lines16{u"\tdcirc_01=\"a\\22b\\27c!\" `it\\27s!` 'OR'", u"\tdcirc_02=\"x\\21y\" 'OR' !X2!",
               u"\tdcirc_03=\"pq\" `one\\21X4\\21` 'OR'", u"\tdcirc_04=\"n\" `two!!` 'OR'"}));
  EXPECT_EQ(Section(text, u"#acircuit"), Lines16{u"\tacirc_01=\"\\22'\""});
  const Lines16 logic = Section(text, u"#logic");
  EXPECT_EQ(logic[0], u"\tM00:BUTTON*8-1(I \"d01\")[O]TXT00C`it\\27s!`");
  EXPECT_EQ(logic[1], u"\tM00:BUTTON*8-2(I \"d02\")[O]TXT00C`one\\21X4\\21`");
  EXPECT_EQ(logic[2], u"\tM00:BUTTON*8-3(I \"d03\")[O]TXT00C`two!!`");
}

TEST(DecoderVariables, TextsEscapeLineBreaksAndListVariable7F) {
  KVAImages a;
  StrToArray(u"a\r\nb\tc`", a.Text->Var_Text[0x7F].data(), 256);
  a.Text->Var_Text[1].fill('z');  // no terminator
  EXPECT_EQ(Section(Decode(a, true), u"#text"),
            (Lines16{u"\ttext_01=" + std::u16string(256, u'z'), u"\ttext_7F=a\\0D\\0Ab\\09c\\60"}));
  StrToArray(u"x\ny", a.Config->NETNAME.data(), 16);
  EXPECT_EQ(Section(Decode(a, true), u"#settings")[6], u"\tnetname=x\\0Ay");
}

}  // namespace
}  // namespace trivane::testing
