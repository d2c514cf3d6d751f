/*
 * Checks the logic element catalogue: each numbering's codes are unique and fill 1 to its highest
 * code, chosen codes map to known keywords, connection and setting spaces follow from Multi with
 * listed exceptions, pin groups and parameter ranges fit the cell, template prefixes never
 * overlap, and placement kinds and old-name placements agree. Narrow and Group are local helpers
 * that turn templates into readable messages and count their pins.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/logic_catalogue.h"

namespace trivane {
namespace {

// Narrows each char16_t to char, which keeps the ASCII keywords and templates readable in failure
// messages and comparisons.
std::string Narrow(std::u16string_view s) {
  return std::string(s.begin(), s.end());
}

// Pin group contents of a template, "" when the group is absent.
std::u16string_view Group(std::u16string_view Template, char16_t Open, char16_t Close) {
  // Uses the first Open and the first Close. For example, in u"X{a,b}" open is 1 and close is 5,
  // giving substr(2, 3), which is "a,b".
  const std::size_t open = Template.find(Open);
  const std::size_t close = Template.find(Close);
  if (open == std::u16string_view::npos || close == std::u16string_view::npos) return {};
  return Template.substr(open + 1, close - open - 1);
}

// An element whose code is 0 has no code in that numbering and is skipped. A set of Highest
// distinct codes whose smallest is 1 and largest is Highest has no gaps; for example, 82 distinct
// codes between 1 and 82 are exactly 1..82.
TEST(LogicCatalogue, CodesAreUniqueAndCoverEachNumberingWithoutGaps) {
  struct Numbering {
    TCellNumbering Kind;
    int Highest;
  };
  for (const Numbering n : {Numbering{cnKVA410, 82}, {cnKVB410, 104}, {cnKVA40x, 58}}) {
    std::set<int> codes;
    for (const TLogicElement& e : LogicCatalogue) {
      const int code = ElementCode(e, n.Kind);
      if (code == 0) continue;
      EXPECT_TRUE(codes.insert(code).second) << "duplicate code " << code;
    }
    EXPECT_EQ(static_cast<int>(codes.size()), n.Highest) << "numbering " << int{n.Kind};
    EXPECT_EQ(*codes.begin(), 1);
    EXPECT_EQ(*codes.rbegin(), n.Highest);
  }
}

TEST(LogicCatalogue, CodesMatchTheKnownNumberings) {
  struct Case {
    TCellNumbering Numbering;
    std::uint8_t Code;
    std::u16string_view Keyword;
  };
  const Case cases[] = {
      {cnKVA410, 1, u"RELAY"},         {cnKVA410, 5, u"TEXTRX"},
      {cnKVA410, 37, u"INDICATOR"},    {cnKVA410, 38, u"ABUFOR"},
      {cnKVA410, 52, u"VAR"},          {cnKVA410, 53, u"EXM8_1"},
      {cnKVA410, 62, u"EXMV16_DL_H4"}, {cnKVA410, 63, u"TERMINAL_D_1"},
      {cnKVA410, 71, u"EXMV16_AL_1"},  {cnKVA410, 82, u"TERMINAL_A_8"},
      {cnKVB410, 63, u"EXMV16_DR_L1"}, {cnKVB410, 64, u"EXMV16_DR_H1"},
      {cnKVB410, 71, u"TERMINAL_D_1"}, {cnKVB410, 79, u"EXMV16_AL_1"},
      {cnKVB410, 83, u"EXMV16_AR_1"},  {cnKVB410, 87, u"TERMINAL_A_1"},
      {cnKVB410, 95, u"GRADIENT_A"},   {cnKVB410, 96, u"FORMULA"},
      {cnKVB410, 97, u"ASTROCLK"},     {cnKVB410, 98, u"WEATHER"},
      {cnKVB410, 100, u"STEP_MOT_1"},  {cnKVB410, 104, u"CONVERTER_CA"},
      {cnKVA40x, 1, u"OLD_PORT0"},     {cnKVA40x, 8, u"OLD_PORT7"},
      {cnKVA40x, 9, u"TEXTRX"},        {cnKVA40x, 41, u"INDICATOR"},
      {cnKVA40x, 42, u"OLD_AINP0"},    {cnKVA40x, 43, u"OLD_AINP1"},
      {cnKVA40x, 44, u"ABUFOR"},       {cnKVA40x, 58, u"VAR"},
      {cnKVA410, 43, u"A/C"},
  };
  for (const Case& c : cases) {
    const TLogicElement* e = FindElementByCode(c.Numbering, c.Code);
    ASSERT_NE(e, nullptr) << int{c.Code};
    EXPECT_EQ(Narrow(ElementKeyword(e->Template)), Narrow(c.Keyword)) << int{c.Code};
  }
  // Code 0 and the codes just past each numbering's highest return no element.
  EXPECT_EQ(FindElementByCode(cnKVA410, 0), nullptr);
  EXPECT_EQ(FindElementByCode(cnKVA410, 83), nullptr);
  EXPECT_EQ(FindElementByCode(cnKVA40x, 59), nullptr);
  EXPECT_EQ(cLogic_A_C, u"\tA/C*8-?{I}");
  EXPECT_EQ(cLogic_ASTRO_CLK.substr(0, 10), u"\tASTROCLK*");
}

// Layout numbers follow from Multi, with the exceptions the controller firmware makes.
TEST(LogicCatalogue, LayoutNumbersFollowFromMulti) {
  // ConnSpace is 8 / Multi, except RELAY, which has 1. SettSpace is 8 / Multi unless the element
  // is in settOne (1), settTwo (2) or is DAY (4). For example, an element with Multi 4 has both
  // spaces equal to 2.
  const std::set<std::u16string_view> settOne = {u"RELAY",     u"MONO",         u"ACOMPARATOR",
                                                 u"AMPLIFIER", u"LIGHT_SCENES", u"ANALOG_W_COMP"};
  const std::set<std::u16string_view> settTwo = {u"TORMONO", u"BLINDS", u"MONTH"};
  for (const TLogicElement& e : LogicCatalogue) {
    const std::u16string_view kw = ElementKeyword(e.Template);
    const int multi = ElementMulti(e);
    SCOPED_TRACE(Narrow(kw));
    EXPECT_EQ(e.ConnSpace, kw == u"RELAY" ? 1 : 8 / multi);
    int sett = 8 / multi;
    if (settOne.contains(kw)) sett = 1;
    if (settTwo.contains(kw)) sett = 2;
    if (kw == u"DAY") sett = 4;
    EXPECT_EQ(e.SettSpace, sett);
  }
  // A DAY at position 3 owns parameter bytes 12..15, a MONTH at position 7 bytes 14 and 15.
  EXPECT_EQ(FindElementByTemplate(cLogic_DAY)->SettSpace * 3, 12);
  EXPECT_EQ(FindElementByTemplate(cLogic_MONTH)->SettSpace * 7, 14);
}

// Every element's pins and parameters stay within its own positions of the cell, so the
// decoder and the coder can index the cell without further checks.
TEST(LogicCatalogue, PinsAndParametersFitTheElementsSpace) {
  for (const TLogicElement& e : LogicCatalogue) {
    SCOPED_TRACE(Narrow(e.Template));
    // Inputs are counted from the () and {} groups and outputs from the [] and <> groups; each
    // count must fit in one instance's connection space.
    const int inputs = FieldCount(Group(e.Template, u'(', u')'), u',') +
                       FieldCount(Group(e.Template, u'{', u'}'), u',');
    const int outputs = FieldCount(Group(e.Template, u'[', u']'), u',') +
                        FieldCount(Group(e.Template, u'<', u'>'), u',');
    EXPECT_LE(inputs, e.ConnSpace);
    EXPECT_LE(outputs, e.ConnSpace);
    // The last instance's connection block must end within the 8 positions; for example, Multi 4
    // with ConnSpace 2 ends at 3 * 2 + 2 = 8.
    EXPECT_LE((ElementMulti(e) - 1) * e.ConnSpace + e.ConnSpace, 8);
    // Asserted rather than expected because the loop below indexes Params up to ParamCount.
    ASSERT_LE(e.ParamCount, cMaxParamRanges);
    // Parameter byte k of instance i sits at i * SettSpace + k. Side 0 has 16 bytes and the other
    // side 8. For example, with Multi 8 and SettSpace 1, lastBase is 7, and the multi-instance
    // rule allows only Last 0 on side 0.
    const int lastBase = (ElementMulti(e) - 1) * e.SettSpace;
    for (int k = 0; k < e.ParamCount; ++k) {
      const TParamRange& p = e.Params[static_cast<std::size_t>(k)];
      EXPECT_LE(p.First, p.Last);
      EXPECT_LT(lastBase + p.Last, p.Side == 0 ? 16 : 8);
      if (p.Side == 0 && ElementMulti(e) > 1) {
        EXPECT_LT(p.Last, e.SettSpace);
      }
    }
  }
  EXPECT_EQ(Group(cLogic_ANALOG_W_COMP, u'{', u'}'), u"+,-+,-");
}

// Each template must match itself through MatchElementPrefix, and no element's prefix may start
// with another's, so a coded line can match at most one element. cLogic_NP matches none.
TEST(LogicCatalogue, EveryLineMatchesAtMostOneTemplate) {
  for (const TLogicElement& a : LogicCatalogue) {
    EXPECT_EQ(MatchElementPrefix(a.Template), &a) << Narrow(a.Template);
    for (const TLogicElement& b : LogicCatalogue) {
      if (&a != &b) {
        EXPECT_FALSE(ElementPrefix(a.Template).starts_with(ElementPrefix(b.Template)))
            << Narrow(a.Template) << " / " << Narrow(b.Template);
      }
    }
  }
  EXPECT_EQ(MatchElementPrefix(cLogic_NP), nullptr);
}

// Names starting with OLD_ are mapped; the listed keywords and the EXMV16_, TERMINAL_ and
// STEP_MOT_ families are fixed; all others are pooled. An element is mapped exactly when it has no
// code in either edition.
TEST(LogicCatalogue, PlacementKinds) {
  const std::set<std::u16string_view> fixedOthers = {u"RELAY",  u"PORTN",  u"PORTE",  u"AINP",
                                                     u"EXM8_1", u"EXM8_2", u"WEATHER"};
  for (const TLogicElement& e : LogicCatalogue) {
    const std::u16string_view kw = ElementKeyword(e.Template);
    SCOPED_TRACE(Narrow(kw));
    TPlacement expected = plPooled;
    if (kw.starts_with(u"OLD_")) {
      expected = plMapped;
    } else if (fixedOthers.contains(kw) || kw.starts_with(u"EXMV16_") ||
               kw.starts_with(u"TERMINAL_") || kw.starts_with(u"STEP_MOT_")) {
      expected = plFixed;
    }
    EXPECT_EQ(e.Placement, expected);
    EXPECT_EQ(e.Placement == plMapped, e.CodeKVA == 0 && e.CodeKVB == 0);
  }
}

// Each old name is a mapped element whose target is fixed with the same code in both editions. Its
// instance range, shifted by PositionOffset, must stay within 0 and the target's Multi.
TEST(LogicCatalogue, OldNamesLandOnFixedElementsWithinTheirCell) {
  for (const TOldNamePlacement& p : OldNamePlacements) {
    SCOPED_TRACE(Narrow(p.Template));
    const TLogicElement* old = FindElementByTemplate(p.Template);
    const TLogicElement* target = FindElementByTemplate(p.Target);
    ASSERT_NE(old, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(old->Placement, plMapped);
    EXPECT_EQ(target->Placement, plFixed);
    EXPECT_EQ(target->CodeKVA, target->CodeKVB);
    EXPECT_GE(p.FirstInstance + p.PositionOffset, 0);
    EXPECT_LT(p.LastInstance + p.PositionOffset, ElementMulti(*target));
  }
  EXPECT_EQ(FindOldNamePlacement(cLogic_OLD_PORT1, 6)->Target, cLogic_PORTE);
  // The second argument selects a case: for OLD_AINP1, 6 finds no placement while 8 does.
  EXPECT_EQ(FindOldNamePlacement(cLogic_OLD_AINP0, 4), nullptr);
  EXPECT_EQ(FindOldNamePlacement(cLogic_OLD_AINP1, 6), nullptr);
  EXPECT_NE(FindOldNamePlacement(cLogic_OLD_AINP1, 8), nullptr);
}

}  // namespace
}  // namespace trivane
