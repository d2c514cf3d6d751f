/*
 * Codes the #dcircuit, #acircuit, #text and #numer sections through the fixture and checks the
 * image fields they fill and the error code and line recorded when they fail. kLogic uses d05,
 * d07, a03 and a04, which take circuit slots 1 and 2 of each kind, and each section is appended to
 * it. LastInfo and LastLine read back the last failure after a call to Code.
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

// Reads the 8-byte name field of a circuit slot as text for comparison.
std::u16string Name(const TByteText8& field) {
  return CharNToString(field.data(), 8);
}

const std::u16string kLogic = Lines({u"#logic", u"\tM00:OR2*4-1(I1 \"d05\")[O \"d07\"]",
                                     u"\tM01:ABUFOR*8-1{I \"a03\"}<O \"a04\">"});

TEST(CircuitSections, NameUsedCircuitsAndSkipUnusedOnes) {
  KVAImages a;
  ASSERT_TRUE(
      a.Code(kLogic + Lines({u"#dcircuit", u"\tdcirc_05=\"pump\" 'OR'", u"\tdcirc_09=\"x\" 'AND'",
                             u"#acircuit", u"\tacirc_4=\"temp\" `Outside`"})))
      << LastInfo();
  // d05 takes slot 1 with its given name and d07 takes slot 2 with "temp_D02". dcirc_09 names a
  // circuit that no logic uses, so slot 3 stays empty.
  EXPECT_EQ(Name(a.Config->D_CirName[1]), u"pump");
  EXPECT_EQ(Name(a.Config->D_CirName[2]), u"temp_D02");
  EXPECT_EQ(Name(a.Config->D_CirName[3]), u"");
  EXPECT_EQ(Name(a.Config->A_CirName[1]), u"temp_A01");
  EXPECT_EQ(Name(a.Config->A_CirName[2]), u"temp");
  // acirc_4 (a04, slot 2) has a backquoted alias, which is stored in Set_Text[0], and
  // A_CirAlias[2] records it as 1.
  EXPECT_EQ(a.Config->A_CirAlias[2], 1);
  EXPECT_EQ(CharNToString(a.Config->Set_Text[0].data(), 32), u"Outside");
  EXPECT_EQ(a.Config->D_CirParam[1], 0x01);
  EXPECT_EQ(a.Config->D_CirParam[3], 0x01);
}

TEST(CircuitSections, LogicMultiplierAndAlias) {
  struct Case {
    std::u16string_view Line;
    std::uint8_t Param;
  };
  // The logic sits in the low nibble (AND 0, OR 1, XOR 2) and log2 of an uppercase !X..!
  // multiplier in the high nibble. For example, !X8! with XOR gives 0x32 and !X64! with OR gives
  // 0x61, while !X3!, !! and a lowercase !x2! add nothing.
  const Case cases[] = {
      {u"\tdcirc_05=\"p\" 'XOR' !X8!", 0x32}, {u"\tdcirc_05='AND'", 0x00},
      {u"\tdcirc_05= !X64! 'OR'", 0x61},      {u"\tdcirc_05='AND' !X3!", 0x00},
      {u"\tdcirc_05='AND' !!", 0x00},         {u"\tdcirc_05='OR' !x2!", 0x01},
  };
  for (const Case& c : cases) {
    KVBImages b;
    ASSERT_TRUE(b.Code(kLogic + Lines({u"#dcircuit", c.Line}))) << LastInfo();
    EXPECT_EQ(b.Config->D_CirParam[1], c.Param) << std::string(c.Line.begin(), c.Line.end());
  }
  KVBImages b;
  // dcirc_7 and dcirc_07 both name d07. The alias "Pompa " is 6 characters, so the escape \B3 puts
  // the byte 0xB3 at index 6.
  ASSERT_TRUE(b.Code(kLogic + Lines({u"#dcircuit", u"\tdcirc_05=\"p\" `Pompa \\B3` 'OR' !X2!",
                                     u"\tdcirc_7='XOR'", u"\tdcirc_07='AND'"})));
  EXPECT_EQ(b.Config->D_CirAlias[1], 1);
  EXPECT_EQ(b.Config->D_CirParam[1], 0x11);
  EXPECT_EQ(b.Config->D_CirParam[2], 0x00);  // the later line wins
  EXPECT_EQ(b.Config->Set_Text[0][6], 0xB3);
}

TEST(CircuitSections, ErrorsNameTheFailingLine) {
  struct Case {
    bool KVB;
    std::u16string_view Line;
    std::int32_t Error;
  };
  // A missing, lowercase or empty logic gives ceCircuitLogic. A number of 00, FE, three digits or
  // a missing number or '=' gives ceDCircuitNumber. An acirc line, a line without the leading tab,
  // or an empty line inside #dcircuit gives ceUnknownSetting.
  const Case cases[] = {
      {false, u"\tdcirc_05=\"pump\"", ceCircuitLogic},
      {false, u"\tdcirc_05=\"pump\" 'and'", ceCircuitLogic},
      {false, u"\tdcirc_05=\"pump\" ''", ceCircuitLogic},
      {false, u"\tdcirc_00=", ceDCircuitNumber},
      {false, u"\tdcirc_FE=", ceDCircuitNumber},
      {false, u"\tdcirc_123='OR'", ceDCircuitNumber},
      {false, u"\tdcirc_05 'OR'", ceDCircuitNumber},
      {false, u"\tdcirc_=", ceDCircuitNumber},
      {false, u"\tacirc_05=", ceUnknownSetting},
      {false, u"dcirc_05='OR'", ceUnknownSetting},
      {false, u"", ceUnknownSetting},
  };
  for (const Case& c : cases) {
    KVAImages a;
    EXPECT_FALSE(a.Code(kLogic + Lines({u"#dcircuit", c.Line})));
    EXPECT_EQ(LastInfo(), c.Error) << std::string(c.Line.begin(), c.Line.end());
    EXPECT_EQ(LastLine(), c.Line);
  }

  KVAImages a;
  // The analog circuit number range differs by edition: KVA rejects acirc_20, while KVB accepts 20
  // and FD and rejects FE.
  EXPECT_FALSE(a.Code(kLogic + Lines({u"#acircuit", u"\tacirc_20=\"x\""})));
  EXPECT_EQ(LastInfo(), ceACircuitNumber);
  EXPECT_FALSE(a.Code(kLogic + Lines({u"#acircuit", u"\tdcirc_05='OR'"})));
  EXPECT_EQ(LastInfo(), ceUnknownSetting);
  KVBImages b;
  EXPECT_TRUE(b.Code(kLogic + Lines({u"#acircuit", u"\tacirc_20=\"x\""})));
  EXPECT_TRUE(b.Code(kLogic + Lines({u"#acircuit", u"\tacirc_FD=\"x\""})));
  EXPECT_FALSE(b.Code(kLogic + Lines({u"#acircuit", u"\tacirc_FE=\"x\""})));
  EXPECT_EQ(LastInfo(), ceACircuitNumber);
}

TEST(CircuitSections, AFullTextPoolFailsTheAlias) {
  KVAImages a;
  // Every text entry is marked as occupied. The marking is repeated after the fresh coding so that
  // the appending coding finds no free entry for the alias.
  for (auto& t : a.Config->Set_Text) t[0] = 'x';
  ASSERT_TRUE(a.Code(kLogic));
  for (auto& t : a.Config->Set_Text) t[0] = 'x';
  EXPECT_FALSE(a.Code(Lines({u"#dcircuit", u"\tdcirc_05=`alias` 'OR'"}), true, true));
  EXPECT_EQ(LastInfo(), ceNoConstText);
}

// Circuit names given in one coding survive an appending coding that adds logic.
TEST(CircuitSections, NamesSurviveAnAppendingCoding) {
  KVAImages a;
  ASSERT_TRUE(a.Code(kLogic + Lines({u"#dcircuit", u"\tdcirc_05=\"pump\" 'OR'"})));
  ASSERT_TRUE(a.Code(Lines({u"#logic", u"\tBUF*8-1(I \"d05\")[O \"d20\"]", u"#dcircuit",
                            u"\tdcirc_20=\"fan\" 'AND'"}),
                     true, true));
  EXPECT_EQ(Name(a.Config->D_CirName[1]), u"pump");
  EXPECT_EQ(Name(a.Config->D_CirName[2]), u"temp_D02");
  EXPECT_EQ(Name(a.Config->D_CirName[3]), u"fan");
  // dcirc_20 takes slot 3, and its AND logic gives 0x00 there.
  EXPECT_EQ(a.Config->D_CirParam[3], 0x00);
  // d05 is the same circuit in both codings.
  EXPECT_EQ(a.Config->CellType[2], 7);
  EXPECT_EQ(a.Config->Set_Macro[2].Inp_Circuit[0], 1);
}

TEST(VariableSections, TextsPerEdition) {
  KVAImages a;
  // Text numbers are one or two hex digits, up to 7F for KVA. The value is stored as written, so
  // backslashes in #text are kept.
  ASSERT_TRUE(a.Code(Lines({u"#text", u"\ttext_7F=abc", u"\ttext_0=\\E9\\\\x"})));
  EXPECT_EQ(CharNToString(a.Text->Var_Text[127].data(), 256), u"abc");
  EXPECT_EQ(CharNToString(a.Text->Var_Text[0].data(), 256), u"\\E9\\\\x");
  EXPECT_FALSE(a.Code(Lines({u"#text", u"\ttext_80=abc"})));
  EXPECT_EQ(LastInfo(), ceTextNumber);

  KVBImages b;
  // KVB text numbers stop at 3F. An empty number, a space before '=', three digits or a non-hex
  // digit all give ceTextNumber, and a numer line inside #text is an unknown setting.
  ASSERT_TRUE(b.Code(Lines({u"#text", u"\ttext_3F=abc"})));
  EXPECT_EQ(CharNToString(b.Vars->Var_Text[63].data(), 256), u"abc");
  for (const std::u16string_view bad :
       {u"\ttext_40=abc", u"\ttext_=abc", u"\ttext_1 =abc", u"\ttext_123=abc", u"\ttext_G=abc"}) {
    EXPECT_FALSE(b.Code(Lines({u"#text", bad})));
    EXPECT_EQ(LastInfo(), ceTextNumber) << std::string(bad.begin(), bad.end());
  }
  EXPECT_FALSE(b.Code(Lines({u"#text", u"\tnumer_01=1"})));
  EXPECT_EQ(LastInfo(), ceUnknownSetting);
}

TEST(VariableSections, NumbersOnlyInKVB) {
  // Values may carry a sign. A non-numeric or empty value gives ceNumerValue, and a number above
  // 3F gives ceNumerNumber.
  const std::u16string text = Lines({u"#numer", u"\tnumer_3F=-12", u"\tnumer_0=+7"});
  KVBImages b;
  ASSERT_TRUE(b.Code(text));
  EXPECT_EQ(b.Vars->Var_Numer[63], -12);
  EXPECT_EQ(b.Vars->Var_Numer[0], 7);
  EXPECT_FALSE(b.Code(Lines({u"#numer", u"\tnumer_01=x"})));
  EXPECT_EQ(LastInfo(), ceNumerValue);
  EXPECT_FALSE(b.Code(Lines({u"#numer", u"\tnumer_01="})));
  EXPECT_EQ(LastInfo(), ceNumerValue);
  EXPECT_FALSE(b.Code(Lines({u"#numer", u"\tnumer_40=1"})));
  EXPECT_EQ(LastInfo(), ceNumerNumber);

  // KVA does not know the section: its lines are skipped like any unrecognised line.
  KVAImages a;
  EXPECT_TRUE(a.Code(text + Lines({u"\tnumer_01=x", u"garbage"})));
}

TEST(VariableSections, AnEmptyLineEndsTheSection) {
  KVBImages b;
  // After an empty line, every line up to the next heading is ignored, including "junk" and the
  // invalid numer_02=x. text_02 and numer_02 therefore stay zero.
  ASSERT_TRUE(b.Code(Lines({u"#text", u"\ttext_01=a", u"", u"\ttext_02=b", u"junk", u"#numer",
                            u"\tnumer_01=5", u"", u"\tnumer_02=x"})));
  EXPECT_EQ(b.Vars->Var_Text[1][0], 'a');
  EXPECT_EQ(b.Vars->Var_Text[2][0], 0);
  EXPECT_EQ(b.Vars->Var_Numer[1], 5);
  EXPECT_EQ(b.Vars->Var_Numer[2], 0);
}

}  // namespace
}  // namespace trivane
