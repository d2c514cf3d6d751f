/*
 * Tests the #logic section of the configuration coder. Each line names an element type with its
 * cell size and element number, an optional hexadecimal cell prefix Mxx:, pin groups in (), [], {}
 * and <>, and parameters. These are compiled into the CellType table and the per-cell
 * TSetting_Macro records of a KVA or KVB image. Most tests code a whole text through the fixtures
 * and read back cell types, per-pin circuit numbers, pin options and times, the constant pools,
 * and the LastInfo error code. Some call CodeLogic and the macro table helpers directly on a
 * TLogicImage to watch the placement mode and the cell search.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "coder_fixture.h"
#include "config/coder_errors.h"
#include "config/logic_catalogue.h"
#include "config/logic_compiler.h"
#include "images/conversions.h"

namespace trivane {
namespace {

using testing::KVAImages;
using testing::KVBImages;
using testing::Lines;

using Bytes8 = std::array<std::uint8_t, 8>;

// A cell built field by field, compared in one go.
TSetting_Macro Cell(Bytes8 inCirc, Bytes8 outCirc, Bytes8 cnf0 = {}, Bytes8 cnf1 = {}) {
  // Value-initialised, so Inp_Config, Inp_Time, Out_Config and Out_Time stay zero; only circuits
  // and the two parameter rows are given.
  TSetting_Macro m{};
  m.Inp_Circuit = inCirc;
  m.Out_Circuit = outCirc;
  m.Cnf0 = cnf0;
  m.Cnf1 = cnf1;
  return m;
}

// Compares the eight arrays one by one, so a failure names the field that differs.
void ExpectCell(const TSetting_Macro& actual, const TSetting_Macro& expected) {
  EXPECT_EQ(actual.Inp_Config, expected.Inp_Config);
  EXPECT_EQ(actual.Inp_Circuit, expected.Inp_Circuit);
  EXPECT_EQ(actual.Inp_Time, expected.Inp_Time);
  EXPECT_EQ(actual.Out_Config, expected.Out_Config);
  EXPECT_EQ(actual.Out_Circuit, expected.Out_Circuit);
  EXPECT_EQ(actual.Out_Time, expected.Out_Time);
  EXPECT_EQ(actual.Cnf0, expected.Cnf0);
  EXPECT_EQ(actual.Cnf1, expected.Cnf1);
}

// Circuits are numbered in order of first use: "d01" becomes 1, "d10" 2 and "d03" 3. DCircuitConns
// keeps each one's text number, 0x01, 0x10 and 0x03, and entry 3 stays unconnected. OR2*4-2 puts
// I1 at input position 2 and its first output at position 2. MONO*2-2 uses position 4, reusing
// circuit 1 for "d01". The constant 1.5 enters the numeric pool as 150 at entry 0, and the cell's
// parameter byte holds 1, the entry index plus one.
TEST(LogicCompiler, WorkedExamplesByteForByte) {
  KVBImages b;
  ASSERT_TRUE(b.Code(Lines({u"#logic", u"\tM03:OR2*4-2(I1 \"d01\",I2)[O \"d10\",O]",
                            u"\tM04:MONO*2-2(C \"d01\")[Q \"d03\"]VAR002C`1.5`"})))
      << LastInfo();
  const TTrivaneKVBConfig& c = *b.Config;
  std::array<std::uint8_t, 64> types{};
  types[3] = 8;
  types[4] = 15;
  EXPECT_EQ(c.CellType, types);
  ExpectCell(c.Set_Macro[3], Cell({0, 0, 1, 0, 0, 0, 0, 0}, {0, 0, 2, 0, 0, 0, 0, 0}));
  ExpectCell(c.Set_Macro[4],
             Cell({0, 0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 3, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(c.Set_Numer[0], 150);
  EXPECT_EQ(c.Set_Numer[1], 0);
  EXPECT_EQ(b.DRemap.DCircuitConns[0].Circ, 0x01);
  EXPECT_EQ(b.DRemap.DCircuitConns[1].Circ, 0x10);
  EXPECT_EQ(b.DRemap.DCircuitConns[2].Circ, 0x03);
  EXPECT_EQ(b.DRemap.DCircuitConns[3].Conn, 0);
  // Every other cell must stay all-zero, so nothing spilled outside cells 3 and 4.
  for (std::size_t m = 0; m < 64; ++m) {
    if (m == 3 || m == 4) continue;
    ExpectCell(c.Set_Macro[m], TSetting_Macro{});
  }
}

// OR4*2-1 owns positions 0..3. NULL leaves position 1 empty, so I3 still lands at 2. The fixed
// texts "d=1" and "d=0" are stored as 255 and 254 without taking a numbered circuit, so "d07"
// becomes circuit 1 and "d08" circuit 2. The times 1 and 0.5 end up as 100 and 50 in Param_Cell
// entries 1 and 2, while Inp_Time at position 2 holds 0x12.
TEST(LogicCompiler, PinsGetOptionsAndTimesAndNullKeepsItsPosition) {
  KVAImages a;
  a.Config->Set_Macro[2].Inp_Circuit[1] = 0;
  ASSERT_TRUE(a.Code(Lines({u"#logic",
                            u"\tM02:OR4*2-1(I1 \"d=1\" '~',NULL,I3 \"d07\" '/^1;0.5')"
                            u"[O \"d=0\",O,O,O \"d08\" 'f']"})))
      << LastInfo();
  const TSetting_Macro& m = a.Config->Set_Macro[2];
  EXPECT_EQ(m.Inp_Circuit, (Bytes8{255, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.Inp_Config, (Bytes8{0x01, 0, 0x16, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.Inp_Time, (Bytes8{0, 0, 0x12, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.Out_Circuit, (Bytes8{254, 0, 0, 2, 0, 0, 0, 0}));
  EXPECT_EQ(m.Out_Config, (Bytes8{0, 0, 0, 0xE0, 0, 0, 0, 0}));
  EXPECT_EQ(a.Config->Param_Cell[1], 100);
  EXPECT_EQ(a.Config->Param_Cell[2], 50);
}

// BUF*8-3 is the third of eight elements in cell 5, so both its pins sit at position 2. Coding the
// same element again fails with cePositionTaken, and the message quotes the offending line.
TEST(LogicCompiler, ExplicitPlacementAndOccupancy) {
  KVAImages a;
  const std::u16string buf = Lines({u"#logic", u"\tM05:BUF*8-3(I \"d01\")[O \"d02\"]"});
  ASSERT_TRUE(a.Code(buf));
  EXPECT_EQ(a.Config->CellType[5], 7);
  EXPECT_EQ(a.Config->Set_Macro[5].Inp_Circuit[2], 1);
  EXPECT_EQ(a.Config->Set_Macro[5].Out_Circuit[2], 2);

  ASSERT_FALSE(a.Code(buf + Lines({u"\tM05:BUF*8-3(I \"d03\")"})));
  EXPECT_EQ(LastInfo(), cePositionTaken);
  EXPECT_EQ(CodeLastError(),
            u"Błąd konfiguracji: dedykowany zasób jest już zajęty \"M05:BUF*8-3(I \"d03\")\".");

  // A cell that holds another type cannot be had.
  ASSERT_FALSE(a.Code(buf + Lines({u"\tM05:OR2*4-1(I1 \"d03\")"})));
  EXPECT_EQ(LastInfo(), ceNoMacroCell);
}

// Nine unprefixed BUF elements fill all eight positions of cell 0 and then cell 1. Their circuits
// "d10".."d90" are numbered 1..9 in the order they appear.
TEST(LogicCompiler, AutomaticPlacementFillsCellsInOrder) {
  KVAImages a;
  std::u16string text = u"#logic\r\n";
  for (int k = 0; k < 9; ++k) {
    text += u"\tBUF*8-1(I \"d";
    text += char16_t(u'1' + k);
    text += u"0\")\r\n";
  }
  ASSERT_TRUE(a.Code(text)) << LastInfo();
  EXPECT_EQ(a.Config->CellType[0], 7);
  EXPECT_EQ(a.Config->CellType[1], 7);
  EXPECT_EQ(a.Config->Set_Macro[0].Inp_Circuit, (Bytes8{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(a.Config->Set_Macro[1].Inp_Circuit, (Bytes8{9, 0, 0, 0, 0, 0, 0, 0}));

  // Elements without connected pins occupy nothing: both land at position 0.
  KVAImages b;
  ASSERT_TRUE(b.Code(Lines({u"#logic", u"\tOR2*4-3TXT00C`x`", u"\tOR2*4-4"})));
  EXPECT_EQ(b.Config->CellType[0], 8);
  EXPECT_EQ(b.Config->CellType[1], 0);
}

// CodeLogic is given the section body without its header. It stops at the next section line and
// leaves that line first in the text. The "---" line sets autoAlloc, so from then on the cell
// prefix is dropped.
TEST(LogicCompiler, AnEmptyCellLineSwitchesToAutomaticPlacement) {
  KVAImages a;
  bool autoAlloc = false;
  TLogicImage image = a.Logic();
  const std::u16string lines =
      Lines({u"\tM07:BUF*8-1(I \"d01\")", u"\t---", u"\tM07:BUF*8-2(I \"d02\")", u"#dcircuit"});
  TConfigText text(lines);
  ASSERT_TRUE(CodeLogic(text, image, autoAlloc));
  EXPECT_TRUE(autoAlloc);
  EXPECT_EQ(text.FirstLine(), u"#dcircuit");
  // The third line's prefix is ignored: the element joins the BUF cell at its first free place.
  EXPECT_EQ(a.Config->Set_Macro[7].Inp_Circuit, (Bytes8{1, 2, 0, 0, 0, 0, 0, 0}));

  // An appending coding starts in automatic mode and ignores every prefix.
  ASSERT_TRUE(a.Code(Lines({u"#logic", u"\tM20:BUF*8-1(I \"d09\")"}), true, true));
  EXPECT_EQ(a.Config->Set_Macro[7].Inp_Circuit, (Bytes8{1, 2, 3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(a.Config->CellType[0x20], 0);
}

// RELAY*4 has only one cell, so both elements share cell 0 at positions 0 and 2. Element numbers
// outside 1..4, or not a digit, are refused with ceUnknownSetting.
TEST(LogicCompiler, FixedElementsShareTheirSingleCell) {
  KVAImages a;
  ASSERT_TRUE(a.Code(Lines({u"#logic", u"\tRELAY*4-1(I \"d01\")", u"\tRELAY*4-3(I \"d02\")"})));
  EXPECT_EQ(a.Config->CellType[0], 1);
  EXPECT_EQ(a.Config->CellType[1], 0);
  EXPECT_EQ(a.Config->Set_Macro[0].Inp_Circuit, (Bytes8{1, 0, 2, 0, 0, 0, 0, 0}));

  ASSERT_FALSE(a.Code(Lines({u"#logic", u"\tRELAY*4-5(I \"d01\")"})));
  EXPECT_EQ(LastInfo(), ceUnknownSetting);
  ASSERT_FALSE(a.Code(Lines({u"#logic", u"\tRELAY*4-0"})));
  EXPECT_EQ(LastInfo(), ceUnknownSetting);
  ASSERT_FALSE(a.Code(Lines({u"#logic", u"\tRELAY*4-x"})));
  EXPECT_EQ(LastInfo(), ceUnknownSetting);
}

// The same element name maps to a different cell type code in each edition, and FORMULA exists
// only in KVB.
TEST(LogicCompiler, ElementCodesDependOnTheEdition) {
  KVAImages a;
  KVBImages b;
  const std::u16string formula = Lines({u"#logic", u"\tFORMULA*8-1(I \"d01\")"});
  EXPECT_FALSE(a.Code(formula));
  EXPECT_EQ(LastInfo(), ceUnknownSetting);
  ASSERT_TRUE(b.Code(formula));
  EXPECT_EQ(b.Config->CellType[0], 96);

  const std::u16string terminal = Lines({u"#logic", u"\tTERMINAL_D_1*8-1(I \"d01\")"});
  ASSERT_TRUE(a.Code(terminal));
  ASSERT_TRUE(b.Code(terminal));
  EXPECT_EQ(a.Config->CellType[0], 63);
  EXPECT_EQ(b.Config->CellType[0], 71);
}

// OR8*1 has one element per cell, so 40 such lines take cells 0..39, all of KVA's cells (00..27 in
// hex). After that, a new cell fails with ceNoMacroCell, for a free type as much as for the fixed
// RELAY.
TEST(LogicCompiler, AllCellsUsedLeavesNoRoom) {
  KVAImages a;
  std::u16string text = u"#logic\r\n";
  for (int m = 0; m < 40; ++m) text += u"\tOR8*1-1(I1 \"d01\")\r\n";
  ASSERT_TRUE(a.Code(text));
  EXPECT_EQ(a.Config->CellType[39], 10);
  ASSERT_FALSE(a.Code(text + u"\tAND2*4-1\r\n"));
  EXPECT_EQ(LastInfo(), ceNoMacroCell);
  ASSERT_FALSE(a.Code(text + u"\tRELAY*4-1\r\n"));
  EXPECT_EQ(LastInfo(), ceNoMacroCell);
}

// Old element names turn automatic placement on, so both M09 prefixes are ignored and cell 9 stays
// empty. OLD_PORT1 becomes a PORTE cell with its BITS value in Cnf0. OLD_PORT0 becomes a RELAY
// cell, and "d03" is circuit 3 because "d02" took 2.
TEST(LogicCompiler, OldNamesArePlacedIntoTheirNewElements) {
  KVAImages a;
  bool autoAlloc = false;
  TLogicImage image = a.Logic();
  const std::u16string lines = Lines(
      {u"\tM09:OLD_PORT1*8-6(I \"d01\")[O \"d02\"]BITS00`0`", u"\tM09:OLD_PORT0*8-2(I \"d03\")"});
  TConfigText text(lines);
  ASSERT_TRUE(CodeLogic(text, image, autoAlloc)) << LastInfo();
  EXPECT_TRUE(autoAlloc);
  EXPECT_EQ(a.Config->CellType[0], 3);  // PORTE
  EXPECT_EQ(a.Config->Set_Macro[0].Inp_Circuit, (Bytes8{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(a.Config->Set_Macro[0].Cnf0, (Bytes8{0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(a.Config->CellType[1], 1);  // RELAY
  EXPECT_EQ(a.Config->Set_Macro[1].Inp_Circuit, (Bytes8{0, 3, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(a.Config->CellType[9], 0);

  for (const std::u16string_view bad :
       {u"\tOLD_AINP0*8-4<O \"a01\">", u"\tOLD_AINP1*8-6", u"\tOLD_PORT0*8-9"}) {
    KVAImages b;
    EXPECT_FALSE(b.Code(Lines({u"#logic", bad})));
    EXPECT_EQ(LastInfo(), ceUnknownSetting);
  }
}

// The old analog inputs turn their numbers into a formula text. A variable reference keeps its
// backslash as a byte, so the decoder's escaped text codes back to the same bytes.
TEST(LogicCompiler, OldAnalogInputsBuildAFormulaThatSurvivesStorage) {
  // The formula goes into text pool entry 0, referenced by Cnf1[4] = 1. No numeric constant is
  // stored, and Cnf0 stays zero.
  KVAImages a;
  ASSERT_TRUE(a.Code(Lines({u"#logic", u"\tOLD_AINP1*8-8<O \"a01\">VAR003C`1.5`VAR103V`0A`"})))
      << LastInfo();
  EXPECT_EQ(a.Config->CellType[0], 4);  // AINP
  const TSetting_Macro& m = a.Config->Set_Macro[0];
  EXPECT_EQ(m.Out_Circuit[4], 1);
  EXPECT_EQ(m.Cnf0, Bytes8{});
  EXPECT_EQ(m.Cnf1[4], 1);
  const char stored[] = "1,5 * \\z10 +";
  EXPECT_EQ(std::memcmp(a.Config->Set_Text[0].data(), stored, sizeof stored), 0);
  EXPECT_EQ(a.Config->Set_Numer[0], 0);

  // Read back as text, the single stored backslash appears doubled. Coding that text again must
  // give the same bytes.
  const std::u16string shown = CharNToString(a.Config->Set_Text[0].data(), 32);
  EXPECT_EQ(shown, u"1,5 * \\\\z10 +");
  KVAImages back;
  ASSERT_TRUE(back.Code(u"#logic\r\n\tM00:AINP*5-5TXT10C`" + shown + u"`\r\n"));
  EXPECT_EQ(back.Config->Set_Text[0], a.Config->Set_Text[0]);

  // A repeated formula shares its constant text.
  ASSERT_TRUE(a.Code(Lines({u"#logic", u"\tOLD_AINP0*8-1VAR003C`1.5`VAR103V`0A`",
                            u"\tOLD_AINP0*8-2VAR003C`1.5`VAR103V`0A`"})));
  EXPECT_EQ(a.Config->Set_Macro[0].Cnf1[0], 1);
  EXPECT_EQ(a.Config->Set_Macro[0].Cnf1[1], 1);
}

// Prefixes are two hex digits. A non-hex pair fails as ceMacroPrefix even in automatic mode, and a
// single digit is not taken as a prefix at all. A missing leading tab, or a tab after the prefix,
// is refused as ceUnknownSetting.
TEST(LogicCompiler, MacroCellPrefixes) {
  struct Case {
    std::u16string_view Line;
    bool AutoAlloc;
    std::int32_t Error;
  };
  const Case cases[] = {
      {u"\tMZZ:BUF*8-1", false, ceMacroPrefix},
      {u"\tMZZ:BUF*8-1", true, ceMacroPrefix},
      {u"\tM5:BUF*8-1", false, ceUnknownSetting},
      {u"\tM28:BUF*8-1(I \"d01\")", false, ceMacroPrefix},  // KVA has cells 00..27
      {u"\tMFF:BUF*8-1(I \"d01\")", false, ceMacroPrefix},
      {u"\tM28:BUF*8-1(I \"d01\")", true, ceNone},  // read but not used
      {u"\tM27:BUF*8-1(I \"d01\")", false, ceNone},
      {u"BUF*8-1", false, ceUnknownSetting},
      {u"\tM00:\tBUF*8-1", false, ceUnknownSetting},
      {u"", false, ceUnknownSetting},
      {u"\tNOPE*1-1", false, ceUnknownSetting},
  };
  for (const Case& c : cases) {
    KVAImages a;
    // The third argument starts the coding in automatic placement; LastInfo must equal the case's
    // error, which is ceNone on success.
    EXPECT_EQ(a.Code(Lines({u"#logic", c.Line}), false, c.AutoAlloc), c.Error == ceNone);
    EXPECT_EQ(LastInfo(), c.Error) << std::string(c.Line.begin(), c.Line.end());
  }
}

// More fields than the element's positions must not reach a neighbour's pins or run past the
// cell; nor may a group hold more fields than the element has pins there, or the circuit would
// be connected in the image yet missing from the text read back.
TEST(LogicCompiler, OversizedPinGroupsAreRefusedWithoutWriting) {
  // Each line must fail with ceUnknownSetting and leave every cell record untouched. An
  // unconnected DCircuitConns[0] shows that no circuit was registered either.
  const std::u16string_view lines[] = {
      u"\tM00:OR2*4-4(I1 \"d01\",I2 \"d02\",I3 \"d03\")",
      u"\tM00:OR2*4-1[O \"d01\",O,O]",
      u"\tM00:OR8*1-1(1,2,3,4,5,6,7,8,9 \"d09\")",
      u"\tM00:RELAY*4-4(I \"d01\")[O \"d02\",O \"d03\"]",
      u"\tM00:ABUFOR*8-8{I \"a01\"}(I \"d01\")",
      u"\tOR2*4-1(I1,I2,I3)",
      u"\tM00:RELAY*4-1[O \"d04\"]",
      u"\tM00:CLOCK*8-1(I \"d01\")",
      u"\tM00:DAY*4-2[O \"d01\",O,O]",
      u"\tM00:RELAY*4-1{I \"a01\"}",
  };
  for (const std::u16string_view line : lines) {
    KVBImages b;
    EXPECT_FALSE(b.Code(Lines({u"#logic", line}))) << std::string(line.begin(), line.end());
    EXPECT_EQ(LastInfo(), ceUnknownSetting);
    for (const TSetting_Macro& m : b.Config->Set_Macro) ExpectCell(m, TSetting_Macro{});
    EXPECT_EQ(b.DRemap.DCircuitConns[0].Conn, 0);
  }
}

// Analog and digital circuits are numbered separately, so "a01" and "d01" are both 1. ANAL_MUX
// puts its analog inputs at positions 0..3 and its digital input at 4.
TEST(LogicCompiler, PinGroupsComeInAnyOrderBeforeTheParameters) {
  KVBImages b;
  ASSERT_TRUE(
      b.Code(Lines({u"#logic", u"\tM01:ANAL_MUX*1-1<O \"a02\",O>(A0 \"d01\"){A \"a01\",B,C,D}"})))
      << LastInfo();
  const TSetting_Macro& m = b.Config->Set_Macro[1];
  // Analog inputs first, then the digital inputs after them.
  EXPECT_EQ(m.Inp_Circuit, (Bytes8{1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(m.Out_Circuit, (Bytes8{2, 0, 0, 0, 0, 0, 0, 0}));

  // A bracket inside a parameter value is not a pin group.
  KVBImages c;
  // The parentheses inside the backquoted value stay part of the text, and no input pin is
  // connected.
  ASSERT_TRUE(c.Code(Lines({u"#logic", u"\tM00:BUTTON*8-1TXT00C`(on)`"}))) << LastInfo();
  EXPECT_EQ(c.Config->Set_Macro[0].Inp_Circuit, Bytes8{});
  EXPECT_EQ(CharNToString(c.Config->Set_Text[0].data(), 256), u"(on)");
}

// Cells 3 and 7 are given type 8 by hand. The find functions step through them in index order and
// report false when none is left.
TEST(LogicCompiler, MacroTableOperations) {
  KVAImages a;
  TLogicImage image = a.Logic();
  a.Config->CellType[3] = 8;
  a.Config->CellType[7] = 8;
  std::int32_t idx = -1;
  std::int32_t from = 99;
  ASSERT_TRUE(FindFirstMacro(image, 8, idx, from));
  EXPECT_EQ(idx, 3);
  ASSERT_TRUE(FindNextMacro(image, 8, idx, from));
  EXPECT_EQ(idx, 7);
  EXPECT_FALSE(FindNextMacro(image, 8, idx, from));

  EXPECT_FALSE(AllocMacro(image, 8, idx, true));
  // With false, a free cell is allocated, here the lowest one, 0.
  ASSERT_TRUE(AllocMacro(image, 8, idx, false));
  EXPECT_EQ(idx, 0);
  // A cell is accepted when it already holds the type. An empty cell in range is claimed and given
  // the type. A cell of another type, or an index outside 0..39, is refused.
  EXPECT_TRUE(TestOrAllocMacro(image, 8, 7));
  EXPECT_FALSE(TestOrAllocMacro(image, 9, 7));
  EXPECT_TRUE(TestOrAllocMacro(image, 9, 8));
  EXPECT_EQ(a.Config->CellType[8], 9);
  EXPECT_FALSE(TestOrAllocMacro(image, 9, 40));
  EXPECT_FALSE(TestOrAllocMacro(image, 9, -1));
}

}  // namespace
}  // namespace trivane
