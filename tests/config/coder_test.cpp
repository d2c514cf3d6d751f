/*
 * Exercises the coder through the KVAImages and KVBImages fixtures, whose Code call runs the coder
 * on their own images and remaps and returns its result. The last coding's outcome is kept apart
 * from those images and read through LastInfo, CodeLastError and LastLine, so each test reads them
 * straight after the Code call they concern. The tests cover what a fresh or appending coding
 * leaves in the images, the exact message for each error code, pool exhaustion, the range of codes
 * that have messages, and the two sample files, each coded by its own edition and refused by the
 * other.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "coder_fixture.h"
#include "config/coder.h"
#include "images/conversions.h"

namespace trivane {
namespace {

using testing::KVAImages;
using testing::KVBImages;
using testing::Lines;

// Compares every byte of the object's storage, padding included, so it fits whole images, remaps
// and single arrays such as D_CirParam alike.
template <typename T>
bool AllBytesAre(const T& record, std::uint8_t value) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  for (std::size_t i = 0; i < sizeof record; ++i) {
    if (p[i] != value) return false;
  }
  return true;
}

TEST(CodingEntryPoints, AnEmptyTextFails) {
  KVAImages a;
  // A marker value that a failing coding must not overwrite.
  a.Config->Numer8[0] = 5;
  EXPECT_FALSE(a.Code(u""));
  // LastInfo and CodeLastError hold only the most recent coding, so they are checked before any
  // other Code call.
  EXPECT_EQ(LastInfo(), ceNoSettings);
  EXPECT_EQ(CodeLastError(), u"Błąd konfiguracji: brak ustawień \"\".");
  EXPECT_EQ(a.Config->Numer8[0], 5);  // nothing was cleared
}

TEST(CodingEntryPoints, AFreshCodingClearsEverythingFirst) {
  KVBImages b;
  // Every image and remap starts dirty (0x5A bytes, live remap entries) so that any byte the
  // coding fails to clear shows up below.
  std::memset(b.Config.get(), 0x5A, sizeof *b.Config);
  std::memset(b.Vars.get(), 0x5A, sizeof *b.Vars);
  b.DRemap.DCircuitConns[7] = {1, 9};
  b.ARemap.ACircuitConns[3] = {1, 9};
  // A line before any section, an unknown section head and the entry under it are all accepted
  // without error, and the entry under the unknown head sets nothing.
  ASSERT_TRUE(b.Code(Lines({u"no section yet", u"#unknown", u"\tip_0=1.2.3.4"})));
  EXPECT_EQ(LastInfo(), ceNone);
  EXPECT_EQ(CodeLastError(), u"");
  // After a fresh coding every D_CirParam byte is 0x01; zeroing it lets the next check prove that
  // all the other bytes of the image are 0.
  EXPECT_TRUE(AllBytesAre(b.Config->D_CirParam, 0x01));
  b.Config->D_CirParam.fill(0);
  EXPECT_TRUE(AllBytesAre(*b.Config, 0));
  EXPECT_TRUE(AllBytesAre(*b.Vars, 0));
  EXPECT_TRUE(AllBytesAre(b.DRemap, 0));
  EXPECT_TRUE(AllBytesAre(b.ARemap, 0));

  KVAImages a;
  std::memset(a.Text.get(), 0x5A, sizeof *a.Text);
  // The version line alone is a complete KVA text, and a fresh coding clears the text image too.
  ASSERT_TRUE(a.Code(u"#version=V4.1.0KVAC"));
  EXPECT_TRUE(AllBytesAre(*a.Text, 0));
}

TEST(CodingEntryPoints, SectionsMayRepeatAndComeInAnyOrder) {
  KVAImages a;
  // Circuits are numbered in order of first use across repeated sections: d01 becomes 1 and d02
  // becomes 2. The entry under #settings_old is applied to Numer8[0] as a settings entry would be.
  ASSERT_TRUE(a.Code(Lines({u"#text", u"\ttext_00=t", u"#logic", u"\tBUF*8-1(I \"d01\")",
                            u"#settings_old", u"\tnumer8_0=3", u"#logic", u"\tBUF*8-1(I \"d02\")",
                            u"#version=V4.1.0KVAC", u"#settings", u"\tnumer8_1=4"})))
      << LastInfo();
  EXPECT_EQ(a.Config->Set_Macro[0].Inp_Circuit[0], 1);
  EXPECT_EQ(a.Config->Set_Macro[0].Inp_Circuit[1], 2);
  EXPECT_EQ(a.Config->Numer8[0], 3);
  EXPECT_EQ(a.Config->Numer8[1], 4);
  EXPECT_EQ(a.Text->Var_Text[0][0], 't');
  // A last line without CR LF is a line like any other.
  ASSERT_TRUE(a.Code(u"#settings\r\n\tnumer8_2=9"));
  EXPECT_EQ(a.Config->Numer8[2], 9);
}

// An appending coding continues the circuit numbering and the constant pools of the coding
// it adds to, so equal names in both texts mean the same circuit and the same constant.
TEST(CodingEntryPoints, AppendingSharesCircuitsAndConstants) {
  KVBImages b;
  ASSERT_TRUE(b.Code(Lines({u"#logic", u"\tM00:BUF*8-1(I \"d05\")[O \"d06\"]TXT00C`Pump`",
                            u"\tM01:ABUFOR*8-1{I \"a01\"}VAR003C`2.5`"})));
  // The two trailing flags make this an appending coding with AutoAlloc. Numer8[0] stays 0 below,
  // so the settings line of the appended text does not reach the image.
  ASSERT_TRUE(b.Code(Lines({u"#settings", u"\tnumer8_0=1", u"#logic",
                            u"\tM07:BUF*8-1(I \"d06\")[O \"d09\"]TXT00C`Pump`",
                            u"\tABUFOR*8-1{I \"a02\"}<O \"a01\">VAR003C`2.5`", u"#logic",
                            u"\tM00:BUF*8-1[O \"d05\"]"}),
                     true, true))
      << LastInfo();
  const TTrivaneKVBConfig& c = *b.Config;
  // Traced from the first coding, which gave d05 1, d06 2, a01 1, and "Pump" and 2.5 each pool
  // entry 1. Only d09 and a02 are new, taking the next free numbers 3 and 2; the shared constants
  // add no second pool entry, hence Set_Text[1][0] and Set_Numer[1] stay 0.
  EXPECT_EQ(c.Numer8[0], 0);
  EXPECT_EQ(c.Set_Macro[0].Inp_Circuit[1], 2);  // d06 again
  EXPECT_EQ(c.Set_Macro[0].Out_Circuit[1], 3);  // d09 new
  EXPECT_EQ(c.Set_Macro[0].Cnf0[1], 1);         // "Pump" shared
  EXPECT_EQ(c.Set_Macro[1].Inp_Circuit[1], 2);  // a02 new
  EXPECT_EQ(c.Set_Macro[1].Out_Circuit[1], 1);  // a01 again
  EXPECT_EQ(c.Set_Macro[1].Cnf0[1], 1);         // 2.5 shared
  EXPECT_EQ(c.Set_Macro[0].Out_Circuit[2], 1);  // d05 again, a later section
  EXPECT_EQ(c.Set_Text[1][0], 0);
  EXPECT_EQ(c.Set_Numer[1], 0);
  EXPECT_EQ(c.CellType[7], 0);
}

// One failing text with the LastInfo code and the full CodeLastError message it must give.
struct ErrorCase {
  std::u16string_view Text;
  std::int32_t Code;
  std::u16string_view Message;
};

class ErrorMessage : public ::testing::TestWithParam<ErrorCase> {};

// Each failure names its cause and the line without its TABs.
TEST_P(ErrorMessage, IsExactAndNamesTheLine) {
  const ErrorCase& c = GetParam();
  KVBImages b;
  EXPECT_FALSE(b.Code(c.Text));
  EXPECT_EQ(LastInfo(), c.Code);
  EXPECT_EQ(CodeLastError(), c.Message);
  // The ceTextNumber case shows the rule: the TAB inside "a\tb" is dropped from the quoted line,
  // which becomes "text_40=ab".
  EXPECT_EQ(LastLine().find(u'\t'), std::u16string::npos);
}

// Wraps one macro line as the only entry of a #logic section, prefixed M00:, so messages quote it
// starting with "M00:".
#define LOGIC(line) u"#logic\r\n\tM00:" line u"\r\n"

// Messages are compared character by character, so any change to the message table or to how the
// line is quoted fails these cases.
INSTANTIATE_TEST_SUITE_P(
    EveryCode, ErrorMessage,
    ::testing::Values(
        ErrorCase{u"", ceNoSettings, u"Błąd konfiguracji: brak ustawień \"\"."},
        ErrorCase{u"#settings\r\n\tip_9=1.2.3.4\r\n", ceUnknownSetting,
                  u"Błąd konfiguracji: nieznane ustawienie \"ip_9=1.2.3.4\"."},
        ErrorCase{
            LOGIC("BUF*8-1(I \"dx\")"), ceNoDCircuit,
            u"Błąd konfiguracji: brak dostępnego obwodu cyfrowego \"M00:BUF*8-1(I \"dx\")\"."},
        ErrorCase{LOGIC("ABUFOR*8-1{I \"d1\"}"), ceNoACircuit,
                  u"Błąd konfiguracji: brak dostępnego obwodu analogowego "
                  u"\"M00:ABUFOR*8-1{I \"d1\"}\"."},
        ErrorCase{LOGIC("BUF*8-1(I 'm1')"), cePinTime,
                  u"Błąd konfiguracji: błąd parametrów czasowych wejścia-wyjścia makroceli "
                  u"\"M00:BUF*8-1(I 'm1')\"."},
        ErrorCase{u"#logic\r\n\tM00:OR8*1-1(1 'm1;2',2 'm3;4',3 'm5;6',4 'm7;8',5 'm9;10',"
                  u"6 'm11;12',7 'm13;14',8 'm15;16')\r\n",
                  ceNoTimeCell,
                  u"Błąd konfiguracji: brak zasobów na parametr czasowy makroceli "
                  u"\"M00:OR8*1-1(1 'm1;2',2 'm3;4',3 'm5;6',4 'm7;8',5 'm9;10',"
                  u"6 'm11;12',7 'm13;14',8 'm15;16')\"."},
        ErrorCase{LOGIC("BUF*8-1(I '?')"), cePinOption,
                  u"Błąd konfiguracji: nieznana opcja makroceli \"M00:BUF*8-1(I '?')\"."},
        ErrorCase{LOGIC("BUF*8-1TXT20C`a`"), ceTextParam,
                  u"Błąd konfiguracji: parametr tekstowy poza zakresem \"M00:BUF*8-1TXT20C`a`\"."},
        ErrorCase{LOGIC("BUF*8-1TXT00Q`a`"), ceTextLocation,
                  u"Błąd konfiguracji: nieznana lokalizacja tekstu \"M00:BUF*8-1TXT00Q`a`\"."},
        ErrorCase{LOGIC("WEEK*8-1BITS0G`1`"), ceBitsParam,
                  u"Błąd konfiguracji: parametr bitowy poza zakresem \"M00:WEEK*8-1BITS0G`1`\"."},
        ErrorCase{LOGIC("WEEK*8-1BITS00`9`"), ceBitValue,
                  u"Błąd konfiguracji: wartość bitu poza zakresem \"M00:WEEK*8-1BITS00`9`\"."},
        ErrorCase{LOGIC("MONO*2-1VAR009C`1`"), ceVarParam,
                  u"Błąd konfiguracji: parametr numeryczny poz zakresem "
                  u"\"M00:MONO*2-1VAR009C`1`\"."},
        ErrorCase{LOGIC("MONO*2-1VAR002`1`"), ceVarLocation,
                  u"Błąd konfiguracji: nieznana lokalizacja numeru \"M00:MONO*2-1VAR002`1`\"."},
        ErrorCase{LOGIC("ERROR*8-1BYTE0X`1`"), ceByteParam,
                  u"Błąd konfiguracji: parametr bajtowy poza zakresem \"M00:ERROR*8-1BYTE0X`1`\"."},
        ErrorCase{LOGIC("ERROR*8-1BYTE00`999`"), ceByteValue,
                  u"Błąd konfiguracji: wartość bajtu poza zakresem \"M00:ERROR*8-1BYTE00`999`\"."},
        ErrorCase{LOGIC("ERROR*8-1 BYTE00`1`"), ceUnknownParam,
                  u"Błąd konfiguracji: nierozpoznany parametr makroceli "
                  u"\"M00:ERROR*8-1 BYTE00`1`\"."},
        ErrorCase{u"#logic\r\n\tM00:BUF*8-1\r\n\tM00:OR2*4-1\r\n", ceNoMacroCell,
                  u"Błąd konfiguracji: brak zasobów trivanea \"M00:OR2*4-1\"."},
        ErrorCase{u"#logic\r\n\tM00:T*8-1(T \"d01\")\r\n\tM00:T*8-1(T \"d02\")\r\n",
                  cePositionTaken,
                  u"Błąd konfiguracji: dedykowany zasób jest już zajęty \"M00:T*8-1(T \"d02\")\"."},
        ErrorCase{
            u"#logic\r\n\tM00:T*8-1(T \"d01\")\r\n#dcircuit\r\n\tdcirc_01=\"a\" 'NAND'\r\n",
            ceCircuitLogic,
            u"Błąd konfiguracji: nieznana logika obwodu cyfrowego \"dcirc_01=\"a\" 'NAND'\"."},
        ErrorCase{u"#dcircuit\r\n\tdcirc_FF='OR'\r\n", ceDCircuitNumber,
                  u"Błąd konfiguracji: numer obwodu cyfrowego poza zakresem trivane-a "
                  u"\"dcirc_FF='OR'\"."},
        ErrorCase{u"#acircuit\r\n\tacirc_0=\r\n", ceACircuitNumber,
                  u"Błąd konfiguracji: numer obwodu analogowego poza zakresem trivane-a "
                  u"\"acirc_0=\"."},
        ErrorCase{u"#text\r\n\ttext_40=a\tb\r\n", ceTextNumber,
                  u"Błąd konfiguracji: numer tekstu poza zakresem trivane-a \"text_40=ab\"."},
        ErrorCase{u"#numer\r\n\tnumer_40=1\r\n", ceNumerNumber,
                  u"Błąd konfiguracji: zmienna numeryczna poza zakresem trivane-a "
                  u"\"numer_40=1\"."},
        ErrorCase{u"#numer\r\n\tnumer_01=1,5\r\n", ceNumerValue,
                  u"Błąd konfiguracji: uszkodzona wartość numeryczna \"numer_01=1,5\"."},
        ErrorCase{u"#logic\r\n\tM4G:BUF*8-1\r\n", ceMacroPrefix,
                  u"Błąd konfiguracji: uszkodzony parametr alokacji makroceli \"M4G:BUF*8-1\"."}));

#undef LOGIC

// One macro line with 65 distinct constants overflows a pool. Text k is two letters 'a'+k/26 and
// 'a'+k%26 (k=27 gives "bb"); number k is the digits k%10 then k/10 (k=65 gives "56"), so no two
// values repeat.
TEST(CodingEntryPoints, PoolErrorsHaveTheirMessages) {
  // The pools are easiest to exhaust on the smaller edition.
  KVAImages a;
  std::u16string texts = u"#logic\r\n\tM00:D_DISPLAY*1-1";
  std::u16string numbers = u"#logic\r\n\tM00:VAR*1-1";
  for (int k = 1; k <= 65; ++k) {
    texts += u"TXT00C`" + std::u16string(1, char16_t(u'a' + k / 26)) +
             std::u16string(1, char16_t(u'a' + k % 26)) + u"`";
    numbers += u"VAR001C`" + std::u16string(1, char16_t(u'0' + k % 10)) +
               std::u16string(1, char16_t(u'0' + k / 10)) + u"`";
  }
  EXPECT_FALSE(a.Code(texts));
  // Only the fixed prefix is compared, since the rest quotes the long line. 43 and 45 are the
  // UTF-16 lengths of the prefixes including their trailing space.
  EXPECT_EQ(CodeLastError().substr(0, 43), u"Błąd konfiguracji: brak zasowów tekstowych ");
  EXPECT_FALSE(a.Code(numbers));
  EXPECT_EQ(CodeLastError().substr(0, 45), u"Błąd konfiguracji: brak zasobów numerycznych ");
}

// Codes -1 to -27 have messages; 0, 1 and -28 just outside that range give an empty string.
TEST(CodingEntryPoints, EveryCodeHasAMessage) {
  EXPECT_EQ(CodeErrorMessage(0), u"");
  EXPECT_EQ(CodeErrorMessage(-28), u"");
  EXPECT_EQ(CodeErrorMessage(1), u"");
  for (std::int32_t code = -1; code >= -27; --code) EXPECT_FALSE(CodeErrorMessage(code).empty());
}

}  // namespace
}  // namespace trivane

namespace trivane {
namespace {

// Each byte of the file becomes one UTF-16 unit unchanged; a file that cannot be opened yields an
// empty text.
std::u16string ReadSample(const char* name) {
  std::ifstream file(std::string(TRIVANE_CODER_DATA_DIR) + "/" + name, std::ios::binary);
  std::u16string text;
  for (char c; file.get(c);) text.push_back(static_cast<unsigned char>(c));
  return text;
}

TEST(SampleConfigurations, CodeInTheirEdition) {
  testing::KVAImages a;
  ASSERT_TRUE(a.Code(ReadSample("kva_sample.tvnx"))) << LastInfo();
  const TTrivaneKVAConfig& ka = *a.Config;
  EXPECT_EQ(ka.IP[0], (TIpAddress{192, 168, 0, 177}));
  EXPECT_EQ(ka.Numer16[1], 7080);
  EXPECT_EQ(ka.Bits[0], 0x03);
  // The first nine cell types in order as the KVA sample's macro lines set them, with cell 8 left
  // unused at 0.
  EXPECT_EQ((std::array<std::uint8_t, 9>{ka.CellType[0], ka.CellType[1], ka.CellType[2],
                                         ka.CellType[3], ka.CellType[4], ka.CellType[5],
                                         ka.CellType[6], ka.CellType[7], ka.CellType[8]}),
            (std::array<std::uint8_t, 9>{1, 2, 8, 15, 38, 32, 49, 34, 0}));
  EXPECT_EQ(ka.Set_Macro[1].Out_Config[0], 0x11);
  EXPECT_EQ(ka.Set_Macro[6].Inp_Circuit[0], 255);
  EXPECT_EQ(ka.Set_Macro[7].Cnf1[4], 0x01);  // DAY 4, byte 12
  EXPECT_EQ(ka.Set_Macro[7].Cnf1[5], 0x82);
  EXPECT_EQ(ka.D_CirParam[2], 0x20);
  EXPECT_EQ(CharNToString(ka.D_CirName[4].data(), 8), u"temp_D04");
  EXPECT_EQ(CharNToString(a.Text->Var_Text[126].data(), 256), u"\\\\koniec");

  testing::KVBImages b;
  ASSERT_TRUE(b.Code(ReadSample("kvb_sample.tvnx"))) << LastInfo();
  const TTrivaneKVBConfig& kb = *b.Config;
  EXPECT_EQ(kb.CellType[1], 96);
  EXPECT_EQ(kb.CellType[0x3F], 104);
  EXPECT_EQ(kb.Set_Macro[0x3F].Cnf0[7], 129 + 0x3E);
  EXPECT_EQ(kb.Set_Macro[5].Cnf1[5], 4);  // GRADIENT_A 2, side 1 byte 4 + 1
  EXPECT_EQ(b.Vars->Var_Numer[63], 1000000);
  EXPECT_EQ(b.Vars->Var_Numer[0], -5);
  EXPECT_EQ(kb.D_CirParam[11], 0x60);

  // The other edition refuses what it does not have.
  testing::KVAImages c;
  // KVA fails on the KVB sample with ceUnknownSetting, and LastLine is the FORMULA macro line it
  // cannot code, shown with its leading TAB.
  EXPECT_FALSE(c.Code(ReadSample("kvb_sample.tvnx")));
  EXPECT_EQ(LastInfo(), ceUnknownSetting);
  EXPECT_EQ(LastLine(), u"\tM01:FORMULA*8-1(I \"d02\")[0 \"d03\"]TXT00C`\\\\z1 * 2`");
}

}  // namespace
}  // namespace trivane
