// The round trip: for every image the coder can produce, decoding it, coding that text fresh
// (as the settings window checks a read, AutoAlloc false) and decoding again gives the same
// text. The read workflow writes the re-coded images back, so anything the text drops or
// garbles would be lost on the controller.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "config/decoder_fixture.h"
#include "config/random_images.h"
#include "images/conversions.h"
#include "images/text_file.h"

namespace trivane::testing {
namespace {

std::u16string ReadSample(const char* name) {
  std::ifstream file(std::filesystem::path(TRIVANE_CODER_DATA_DIR) / name, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
  return DecodeTextFile(bytes).Text;
}

// Decodes Images, codes the text into fresh images and decodes those; the two texts must be
// equal. Returns the first text.
template <typename TImages>
std::u16string ExpectRoundTrip(const TImages& images, bool noEmpty) {
  const std::u16string first = Decode(images, noEmpty);
  TImages recoded;
  EXPECT_TRUE(recoded.Code(first)) << ::testing::PrintToString(CodeLastError());
  const std::u16string second = Decode(recoded, noEmpty);
  EXPECT_EQ(first, second);
  if (first != second) {
    // The first differing line, which the whole texts would bury.
    const auto a = SplitLines(first);
    const auto b = SplitLines(second);
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      if (a[i] != b[i]) {
        ADD_FAILURE() << "line " << i << ":\n"
                      << ::testing::PrintToString(a[i]) << "\n"
                      << ::testing::PrintToString(b[i]);
        break;
      }
    }
  }
  return first;
}

TEST(DecoderRoundTrip, SampleConfigurationsFreshAndAppended) {
  for (const bool noEmpty : {true, false}) {
    KVAImages a;
    ASSERT_TRUE(a.Code(ReadSample("kva_sample.tvnx")));
    ExpectRoundTrip(a, noEmpty);
    KVBImages b;
    ASSERT_TRUE(b.Code(ReadSample("kvb_sample.tvnx")));
    ExpectRoundTrip(b, noEmpty);
    // Appending shares circuits with what is there and places elements anew, so the image's
    // circuit numbers no longer follow the order of the logic.
    const std::u16string more =
        Lines({u"#logic", u"\tOR2*4-1(I1 \"d01\",I2 \"d7F\")[O \"d02\"]",
               u"\tABUFOR*8-1{I \"a01\"}<O \"a09\">", u"#dcircuit", u"\tdcirc_7F=\"more\" 'XOR'",
               u"#acircuit", u"\tacirc_09=\"am\" `alias`"});
    ASSERT_TRUE(a.Code(more, true, true)) << LastInfo();
    ASSERT_TRUE(b.Code(more, true, true)) << LastInfo();
    ExpectRoundTrip(a, noEmpty);
    ExpectRoundTrip(b, noEmpty);
  }
}

TEST(DecoderRoundTrip, AppendedTextsKeepCircuitsApart) {
  KVAImages a;
  ASSERT_TRUE(a.Code(Lines({u"#logic", u"\tM00:OR2*4-1(I1 \"d01\",I2 \"d02\")[O \"d03\"]",
                            u"\tM01:AND2*4-1(I1 \"d04\")", u"#dcircuit", u"\tdcirc_01=\"a\" 'OR'",
                            u"\tdcirc_04=\"d\" 'AND' !X4!"})));
  ASSERT_TRUE(a.Code(Lines({u"#logic", u"\tOR2*4-1(I1 \"d01\",I2 \"d09\")", u"#dcircuit",
                            u"\tdcirc_09=\"new\" 'XOR'"}),
                     true, true));
  const std::u16string text = ExpectRoundTrip(a, true);
  EXPECT_EQ(Section(text, u"#logic"),
            (std::vector<std::u16string>{u"\tM00:OR2*4-1(I1 \"d01\",I2 \"d02\")[O \"d03\",O]",
                                         u"\tM00:OR2*4-2(I1 \"d01\",I2 \"d04\")[O,O]",
                                         u"\tM01:AND2*4-1(I1 \"d05\",I2)[O,O]"}));
  EXPECT_EQ(Section(text, u"#dcircuit")[3], u"\tdcirc_04=\"new\" 'XOR'");
}

// The mode byte of every digital pin, NULL pins included, of every instance the text shows:
// these bytes are not renumbered, so the re-coded image must hold them unchanged.
template <typename TConfig>
void ExpectPinModesKept(const TConfig& original, const TConfig& recoded, TCellNumbering numbering) {
  for (std::size_t m = 0; m < original.Set_Macro.size(); ++m) {
    const TLogicElement* e = FindElementByCode(numbering, original.CellType[m]);
    if (e == nullptr) continue;
    const TSlotKinds kinds = SlotKinds(*e);
    const TSetting_Macro& a = original.Set_Macro[m];
    const TSetting_Macro& b = recoded.Set_Macro[m];
    for (std::size_t s = 0; s < 8; ++s) {
      if (kinds.In[s] == skDigital || kinds.In[s] == skDigitalNull) {
        EXPECT_EQ(a.Inp_Config[s], b.Inp_Config[s]) << "macro " << m << " input " << s;
      }
      if (kinds.Out[s] == skDigital || kinds.Out[s] == skDigitalNull) {
        EXPECT_EQ(a.Out_Config[s], b.Out_Config[s]) << "macro " << m << " output " << s;
      }
    }
  }
}

template <typename TImages>
void ExpectRecodedModes(const TImages& images, TCellNumbering numbering) {
  TImages recoded;
  ASSERT_TRUE(recoded.Code(Decode(images, false))) << LastInfo();
  ExpectPinModesKept(*images.Config, *recoded.Config, numbering);
}

// Seeded random images shaped as the coder could have built them; every byte that the text
// carries is random. Without NoEmpty every instance is shown, so no pin mode may get lost.
TEST(DecoderRoundTrip, SeededRandomImages) {
  Random random(20240612);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const bool noEmpty = round % 2 == 0;
    KVAImages a;
    RandomShapedImage(random, cnKVA410, 31, *a.Config);
    for (auto& t : a.Text->Var_Text) RandomText(random, t);
    ExpectRoundTrip(a, noEmpty);
    if (!noEmpty) ExpectRecodedModes(a, cnKVA410);

    KVBImages b;
    RandomShapedImage(random, cnKVB410, 253, *b.Config);
    for (auto& t : b.Vars->Var_Text) RandomText(random, t);
    for (auto& n : b.Vars->Var_Numer) n = Pick(random, 3) == 0 ? 0 : RandomInt(random);
    ExpectRoundTrip(b, noEmpty);
    if (!noEmpty) ExpectRecodedModes(b, cnKVB410);
    if (HasFailure()) break;
  }
}

// ASTROCLK and WEATHER have a NULL output: never connected, but its mode byte is the
// element's, and the coder takes a mode written after NULL.
struct NullPinCase {
  std::uint8_t cellType;
  std::size_t slot;
  std::uint8_t config;
  std::uint8_t time;
  const char16_t* outputs;
};

class DecoderNullPins : public ::testing::TestWithParam<NullPinCase> {};

TEST_P(DecoderNullPins, KeepTheirModeButNeverACircuit) {
  const NullPinCase& p = GetParam();
  KVBImages b;
  TTrivaneKVBConfig& c = *b.Config;
  c.Param_Cell[1] = 150;
  c.CellType[0] = p.cellType;
  c.Set_Macro[0].Out_Circuit[p.slot] = 9;  // not shown: NULL has no circuit
  c.Set_Macro[0].Out_Config[p.slot] = p.config;
  c.Set_Macro[0].Out_Time[p.slot] = p.time;
  c.Set_Macro[0].Out_Circuit[p.slot + 1] = 7;
  for (const bool noEmpty : {true, false}) {
    SCOPED_TRACE(noEmpty);
    const std::u16string text = ExpectRoundTrip(b, noEmpty);
    const std::u16string logic = Section(text, u"#logic")[0];
    EXPECT_NE(logic.find(p.outputs), std::u16string::npos) << ::testing::PrintToString(logic);
    KVBImages recoded;
    ASSERT_TRUE(recoded.Code(text));
    EXPECT_EQ(recoded.Config->Set_Macro[0].Out_Config[p.slot], p.config);
    EXPECT_EQ(recoded.Config->Set_Macro[0].Out_Circuit[p.slot], 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderNullPins,
    ::testing::Values(NullPinCase{97, 0, 0x01, 0x00, u"[NULL '~',F1 \"d01\",F2]"},  // ASTROCLK
                      NullPinCase{97, 0, 0xFF, 0x10, u"[NULL '|g1.5;0~',F1 \"d01\",F2]"},
                      NullPinCase{98, 3, 0xD6, 0x01, u"[NULL '/m0;1.5',F1 \"d01\",F2,F3,F4]"}));

// With NoEmpty a used circuit without a name is written under the name coding gives it. The
// quotes of its alias must be escaped on that line as written, and alike in the TXT token that
// shows the same text, or coding fails (the logic) or drops the multiplier.
struct UnnamedAliasCase {
  const char16_t* alias;
  std::uint8_t param;
  const char16_t* line;
  const char16_t* token;
};

class DecoderUnnamedAliases : public ::testing::TestWithParam<UnnamedAliasCase> {};

TEST_P(DecoderUnnamedAliases, AreEscapedOnTheLineAsWritten) {
  const UnnamedAliasCase& p = GetParam();
  KVAImages a;
  TTrivaneKVAConfig& c = *a.Config;
  c.CellType[0] = 36;  // BUTTON*8-?(I)[O], TXT0e0
  c.Set_Macro[0].Inp_Circuit[0] = 5;
  c.Set_Macro[0].Cnf0[0] = 1;
  StrToArray(p.alias, c.Set_Text[0].data(), 32);
  c.D_CirAlias[5] = 1;
  c.D_CirParam[5] = p.param;
  for (const bool noEmpty : {true, false}) {
    SCOPED_TRACE(noEmpty);
    const std::u16string text = ExpectRoundTrip(a, noEmpty);
    EXPECT_EQ(Section(text, u"#dcircuit")[0], p.line);
    EXPECT_EQ(Section(text, u"#logic")[0],
              std::u16string(u"\tM00:BUTTON*8-1(I \"d01\")[O]") + p.token);
    KVAImages recoded;
    ASSERT_TRUE(recoded.Code(text)) << LastInfo();
    EXPECT_EQ(recoded.Config->D_CirParam[1], p.param);
    EXPECT_EQ(recoded.Config->D_CirAlias[1], recoded.Config->Set_Macro[0].Cnf0[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderUnnamedAliases,
    ::testing::Values(
        UnnamedAliasCase{u"'b", 0x01, u"\tdcirc_01=\"temp_D01\" `\\27b` 'OR'", u"TXT00C`\\27b`"},
        UnnamedAliasCase{u"a!b", 0x21, u"\tdcirc_01=\"temp_D01\" `a\\21b` 'OR' !X4!",
                         u"TXT00C`a\\21b`"},
        UnnamedAliasCase{u"'OR' !X2!", 0x32,
                         u"\tdcirc_01=\"temp_D01\" `\\27OR\\27 \\21X2\\21` 'XOR' !X8!",
                         u"TXT00C`\\27OR\\27 \\21X2\\21`"}));

// Random bytes, with only what would certainly refuse the text tamed: a logic of every circuit
// (a circuit without one does not code) and few analog circuits (the coder has 31).
template <typename TConfig>
void Tame(TConfig& c, TCellNumbering numbering) {
  for (auto& p : c.D_CirParam) p = static_cast<std::uint8_t>((p & 0xF0) | (p & 0x0F) % 3);
  for (std::size_t m = 0; m < c.Set_Macro.size(); ++m) {
    const TLogicElement* e = FindElementByCode(numbering, c.CellType[m]);
    if (e == nullptr) continue;
    const TSlotKinds kinds = SlotKinds(*e);
    for (std::size_t s = 0; s < 8; ++s) {
      if (kinds.In[s] == skAnalog) c.Set_Macro[m].Inp_Circuit[s] %= 8;
      if (kinds.Out[s] == skAnalog) c.Set_Macro[m].Out_Circuit[s] %= 8;
    }
  }
}

// Images of anything at all: what the first coding makes of the text is an image the coder
// produced, and from there on the round trip holds. Old layouts are re-coded into the current
// one, as the update window does.
TEST(DecoderRoundTrip, RandomBytesSettleAfterOneCoding) {
  Random random(77);
  int coded = 0;
  std::set<std::int32_t> failures;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const bool noEmpty = round % 2 == 1;
    KVAImages a;
    RandomBytes(random, *a.Config);
    RandomBytes(random, *a.Text);
    // Cells whose types the old numbering and the current one both have.
    for (auto& type : a.Config->CellType) type = static_cast<std::uint8_t>(random() % 90);
    const bool old = round % 3 == 0;
    Tame(*a.Config, old ? cnKVA40x : cnKVA410);
    KVAImages recoded;
    const std::u16string version = old ? u"V4.0.1" : u"V4.1.0";
    if (recoded.Code(Decode(a, noEmpty, version))) {
      ++coded;
    } else {
      failures.insert(LastInfo());
    }
    if (LastInfo() == 0) {
      ExpectRoundTrip(recoded, noEmpty);
    }
    KVBImages b;
    RandomBytes(random, *b.Config);
    RandomBytes(random, *b.Vars);
    for (auto& type : b.Config->CellType) type = static_cast<std::uint8_t>(random() % 110);
    Tame(*b.Config, cnKVB410);
    KVBImages recodedB;
    if (recodedB.Code(Decode(b, noEmpty))) {
      ++coded;
    } else {
      failures.insert(LastInfo());
    }
    if (LastInfo() == 0) {
      ExpectRoundTrip(recodedB, noEmpty);
    }
    if (HasFailure()) break;
  }
  EXPECT_GT(coded, 20) << ::testing::PrintToString(failures);
}

}  // namespace
}  // namespace trivane::testing
