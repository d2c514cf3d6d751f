/*
 * Codes the lines of the "#logic" section into the macro cells of a configuration image. CodeLogic
 * passes each line to CodeLogicLine. That function strips the optional cell prefix, matches the
 * element and its one-digit instance, and chooses a strategy by placement: fixed elements own one
 * cell of their type, pooled elements share the free positions of any cell of their type, and
 * mapped old names are sent to a newer target element. Each strategy finds or claims a cell
 * through the cell-table helpers and cuts the pin groups with ScanIOMacro. CodeElement then checks
 * the positions and calls ConnMacro and after it ParamMacro.
 */
#include "config/logic_compiler.h"

#include <string>
#include <string_view>

#include "config/coder_errors.h"
#include "config/config_keywords.h"
#include "config/logic_catalogue.h"
#include "config/param_coder.h"
#include "config/pin_coder.h"
#include "config/text_fields.h"
#include "images/conversions.h"

namespace trivane {
namespace {

// PinsFit and TestConnMacro bound positions with this value; it equals the eight entries of each
// Inp_ and Out_ array of TSetting_Macro.
constexpr std::size_t kPositions = 8;  // inputs and outputs of a macro cell

// TAB "M" hh ":" in front of the element.
constexpr std::size_t kPrefixLength = 5;

// A zero code means the element has no code in this edition; CodeLogicLine refuses that for every
// placement but plMapped.
std::uint8_t EditionCode(const TLogicElement& Element, const TLogicImage& Image) {
  return ElementCode(Element, Image.EnKVB ? cnKVB410 : cnKVA410);
}

// No group may hold more fields than the element has pins in that list: a circuit on a position
// the element lacks would be connected in the image, yet no text read back could show it.
bool GroupsFitTemplate(const TLogicLine& L) {
  // Each group's field count is compared with the field count of the template's pin list for the
  // same bracket pair; for example, two digital input fields against a "(...)" list of three
  // fields pass.
  const auto fits = [&L](char16_t open, char16_t close, std::int32_t count) {
    return count <= FieldCount(TemplatePinList(L.Template, open, close), cFieldSep);
  };
  return fits(u'(', u')', L.CountDI) && fits(u'[', u']', L.CountDO) &&
         fits(u'{', u'}', L.CountAI) && fits(u'<', u'>', L.CountAO);
}

// An element's inputs and outputs must stay within its own positions: more fields than that
// would write into a neighbour's pins or past the cell.
bool PinsFit(const TLogicLine& L, std::int32_t E_idx) {
  // Widened to 64 bits so that E_idx * ConnSpace cannot overflow.
  const std::int64_t first = static_cast<std::int64_t>(E_idx) * L.ConnSpace;
  const std::int64_t inputs = static_cast<std::int64_t>(L.CountAI) + L.CountDI;
  const std::int64_t outputs = static_cast<std::int64_t>(L.CountAO) + L.CountDO;
  // The whole ConnSpace slot must lie inside the cell, not only the pins used. With ConnSpace 2,
  // element 3 spans positions 6..7 and ends at 8, which fits; element 4 would end at 10 and is
  // refused.
  return inputs <= L.ConnSpace && outputs <= L.ConnSpace &&
         first + L.ConnSpace <= static_cast<std::int64_t>(kPositions) && GroupsFitTemplate(L);
}

bool CodeElement(TLogicLine& L, TLogicImage& Image, std::int32_t M_idx, std::int32_t E_idx,
                 std::uint8_t ParamType, bool EnOld) {
  // The order decides the error: oversized groups report ceUnknownSetting even where their
  // positions are also occupied.
  if (!PinsFit(L, E_idx)) return CodeFail(ceUnknownSetting);
  if (!TestConnMacro(Image, L, M_idx, E_idx)) return CodeFail(cePositionTaken);
  // The place is recorded before coding, so it stays set even when ConnMacro or ParamMacro then
  // fails.
  L.M_idx = M_idx;
  L.E_idx = E_idx;
  // Parameters are coded only after every pin succeeded; a pin failure skips ParamMacro, but pins
  // already written stay in the cell.
  return ConnMacro(L, Image, M_idx, E_idx) && ParamMacro(L, ParamType, Image, M_idx, E_idx, EnOld);
}

// The single cell of a fixed element's type: found, or newly taken.
bool FixedCell(TLogicImage& Image, std::uint8_t Code, std::int32_t& M_idx) {
  // The search starts at cell 0, so the lowest cell of the type is reused; a new cell is claimed
  // only when none exists.
  std::int32_t from = 0;
  return FindFirstMacro(Image, Code, M_idx, from) || AllocMacro(Image, Code, M_idx, true);
}

bool CodeFixed(TLogicLine& L, TLogicImage& Image, std::uint8_t Code, bool AutoAlloc) {
  // m starts as the prefix cell; with AutoAlloc it is replaced by the type's single cell,
  // otherwise the prefix cell must already hold this type or be free.
  std::int32_t m = L.M_idx;
  const bool cell = AutoAlloc ? FixedCell(Image, Code, m) : TestOrAllocMacro(Image, Code, m);
  if (!cell) return CodeFail(ceNoMacroCell);
  // The groups must be cut before CodeElement, because PinsFit and TestConnMacro read their
  // counts.
  ScanIOMacro(L);
  // Instances start at 1, so instance n takes position n - 1; for example, instance 3 with
  // ConnSpace 2 uses pins 4 and 5.
  return CodeElement(L, Image, m, L.Idx - 1, Code, false);
}

bool CodePooled(TLogicLine& L, TLogicImage& Image, std::uint8_t Code, bool AutoAlloc) {
  ScanIOMacro(L);
  // Refused before a cell is searched or taken for an element that cannot be placed anyway.
  if (!PinsFit(L, 0)) return CodeFail(ceUnknownSetting);
  if (!AutoAlloc) {
    // Without AutoAlloc the prefix cell is used and the instance picks the position, as for fixed
    // elements.
    if (!TestOrAllocMacro(Image, Code, L.M_idx)) return CodeFail(ceNoMacroCell);
    return CodeElement(L, Image, L.M_idx, L.Idx - 1, Code, false);
  }
  // The instance number is not used: the first free position of any cell of the type.
  std::int32_t from = 0;
  std::int32_t m = 0;
  // Cells of the type are visited from the lowest, and within each cell positions 0 to Multi - 1;
  // the first position whose needed pins are all unconnected is taken.
  for (bool more = FindFirstMacro(Image, Code, m, from); more;
       more = FindNextMacro(Image, Code, m, from)) {
    for (std::int32_t e = 0; e < L.Multi; ++e) {
      if (TestConnMacro(Image, L, m, e)) {
        return CodeElement(L, Image, m, e, Code, false);
      }
    }
  }
  // No cell of the type has room. A new cell is claimed without OnlyOne, so a pooled type can
  // spread over several cells, and the element takes that cell's first position.
  if (!AllocMacro(Image, Code, m, false)) return CodeFail(ceNoMacroCell);
  return CodeElement(L, Image, m, 0, Code, false);
}

bool CodeMapped(TLogicLine& L, TLogicImage& Image, const TLogicElement& Old) {
  // The old template and the instance select the placement, and its Target template names the
  // element that is actually coded.
  const TOldNamePlacement* place = FindOldNamePlacement(Old.Template, L.Idx);
  const TLogicElement* target = place ? FindElementByTemplate(place->Target) : nullptr;
  if (target == nullptr) return CodeFail(ceUnknownSetting);
  const std::uint8_t code = EditionCode(*target, Image);
  std::int32_t m = 0;
  // The target's cell is shared the way a fixed element's cell is: the existing one or a newly
  // claimed one, never the prefix cell.
  if (!FixedCell(Image, code, m)) return CodeFail(ceNoMacroCell);
  ScanIOMacro(L);
  // The old analog inputs keep their own code so that their numbers become a formula.
  const bool analog = Old.Code40x == cOldAinp0Code || Old.Code40x == cOldAinp1Code;
  // The position is the instance plus the placement's offset, not instance - 1; EnOld true lets
  // ParamMacro build the formula.
  return CodeElement(L, Image, m, L.Idx + place->PositionOffset, analog ? Old.Code40x : code, true);
}

bool InstanceInRange(const TLogicElement& Element, std::int32_t Instance) {
  // Mapped names accept exactly the instances that have a placement entry; the others accept 1 up
  // to ElementMulti, so instance 0 is refused.
  if (Element.Placement == plMapped) {
    return FindOldNamePlacement(Element.Template, Instance) != nullptr;
  }
  return Instance >= 1 && Instance <= ElementMulti(Element);
}

bool CodeLogicLine(std::u16string_view Raw, TLogicImage& Image, bool& AutoAlloc, TLogicLine& L) {
  // Reset because the TLogicLine is reused, so a line without a prefix does not inherit the
  // previous line's cell.
  L.M_idx = 0;
  std::u16string_view body = Raw;
  // A prefix is a tab, "M", two characters, and the line's first colon at index 4; for example,
  // tab then "M1A:" names cell 0x1A = 26. A colon that is earlier or missing means there is no
  // prefix.
  const bool prefixed = Raw.size() >= kPrefixLength && Raw[0] == u'\t' && Raw[1] == u'M' &&
                        Raw.find(u':') == kPrefixLength - 1;
  if (prefixed) {
    std::u16string digits(Raw.substr(2, 2));
    std::int32_t cell = 0;
    // Both characters must be hexadecimal, giving 0..255.
    if (!GetHexNum(digits, cell, 2, false, false, 0, 0xFF)) return CodeFail(ceMacroPrefix);
    // A cell the image does not have must not reach the tables; with AutoAlloc the prefix is
    // only read, never used.
    if (!AutoAlloc && cell >= Image.MacroMax()) return CodeFail(ceMacroPrefix);
    L.M_idx = cell;
    body = Raw.substr(kPrefixLength);
  } else {
    // One unprefixed line switches the caller's AutoAlloc on for the rest of the coding; later
    // prefixes are then only checked as hexadecimal.
    AutoAlloc = true;
    if (!Raw.starts_with(u'\t')) return CodeFail(ceUnknownSetting);
    body = Raw.substr(1);
  }
  // Both forms leave the same tab-led text, so element prefixes are matched alike.
  L.Line.assign(u"\t");
  L.Line.append(body);

  // A line starting with cLogic_NP is accepted without coding anything.
  if (L.Line.starts_with(cLogic_NP)) return true;

  const TLogicElement* element = MatchElementPrefix(L.Line);
  if (element == nullptr) return CodeFail(ceUnknownSetting);
  L.Line.erase(0, ElementPrefix(element->Template).size());
  const std::uint8_t code = EditionCode(*element, Image);
  // Mapped elements get their code from their target in CodeMapped, so only they may lack one
  // here.
  if (element->Placement != plMapped && code == 0) return CodeFail(ceUnknownSetting);

  L.Multi = static_cast<std::uint8_t>(ElementMulti(*element));
  L.ConnSpace = element->ConnSpace;
  L.Template = element->Template;
  L.SettSpace = element->SettSpace;
  // The instance is exactly one decimal digit directly after the element prefix; for example, a
  // remaining "2(...)" gives instance 2.
  if (L.Line.empty() || !IsDecNum(L.Line[0])) return CodeFail(ceUnknownSetting);
  L.Idx = L.Line[0] - u'0';
  if (!InstanceInRange(*element, L.Idx)) return CodeFail(ceUnknownSetting);
  L.Line.erase(0, 1);

  switch (element->Placement) {
    case plFixed:
      return CodeFixed(L, Image, code, AutoAlloc);
    case plPooled:
      return CodePooled(L, Image, code, AutoAlloc);
    case plMapped:
      // Mapped lines also switch AutoAlloc on for the rest of the section.
      AutoAlloc = true;
      return CodeMapped(L, Image, *element);
  }
  return CodeFail(ceUnknownSetting);
}

}  // namespace

bool CodeLogic(TConfigText& Settings, TLogicImage& Image, bool& AutoAlloc) {
  // One working line is reused for every line of the section.
  TLogicLine work;
  while (!Settings.Empty()) {
    const std::u16string_view line = Settings.FirstLine();
    // Recorded before any check, so an error report names this line.
    SetLastLine(line);
    // The next section's header stays in place for its own coder.
    if (line.starts_with(cSectionMark)) return true;
    // The line is removed before coding, so a failing line is consumed too.
    Settings.DelLine();
    if (!CodeLogicLine(line, Image, AutoAlloc, work)) return false;
  }
  return true;
}

bool FindFirstMacro(const TLogicImage& Image, std::uint8_t MType, std::int32_t& Idx,
                    std::int32_t& F_idx) {
  F_idx = 0;
  return FindNextMacro(Image, MType, Idx, F_idx);
}

bool FindNextMacro(const TLogicImage& Image, std::uint8_t MType, std::int32_t& Idx,
                   std::int32_t& F_idx) {
  // A negative F_idx restarts the scan at 0.
  for (std::int32_t m = F_idx < 0 ? 0 : F_idx; m < Image.MacroMax(); ++m) {
    if (Image.CellType[static_cast<std::size_t>(m)] == MType) {
      Idx = m;
      // F_idx moves just past the hit, so the next FindNextMacro continues with the following
      // cell.
      F_idx = m + 1;
      return true;
    }
  }
  // After a miss F_idx stays at MacroMax, so later calls fail at once.
  F_idx = Image.MacroMax();
  return false;
}

bool AllocMacro(TLogicImage& Image, std::uint8_t MType, std::int32_t& Idx, bool OnlyOne) {
  const std::size_t count = static_cast<std::size_t>(Image.MacroMax());
  // A CellType of 0 marks a free cell.
  if (OnlyOne) {
    for (std::size_t m = 0; m < count; ++m) {
      if (Image.CellType[m] == MType) return false;
    }
  }
  // The lowest free cell is taken; when every cell is typed, the call fails and Idx is unchanged.
  for (std::size_t m = 0; m < count; ++m) {
    if (Image.CellType[m] != 0) continue;
    Image.CellType[m] = MType;
    Idx = static_cast<std::int32_t>(m);
    return true;
  }
  return false;
}

bool TestOrAllocMacro(TLogicImage& Image, std::uint8_t MType, std::int32_t Idx) {
  if (Idx < 0 || Idx >= Image.MacroMax()) return false;
  std::uint8_t& type = Image.CellType[static_cast<std::size_t>(Idx)];
  if (type == MType) return true;
  if (type != 0) return false;
  type = MType;
  return true;
}

bool TestConnMacro(const TLogicImage& Image, const TLogicLine& Line, std::int32_t M_idx,
                   std::int32_t E_idx) {
  if (M_idx < 0 || M_idx >= Image.MacroMax() || E_idx < 0) return false;
  const TSetting_Macro& m = Image.Set_Macro[static_cast<std::size_t>(M_idx)];
  // Only the positions this line's counts use are checked, not the whole slot; with ConnSpace 2,
  // E_idx 1, one input and two outputs, input 2 and outputs 2 and 3 are checked.
  const std::size_t first = static_cast<std::size_t>(E_idx) * Line.ConnSpace;
  const std::size_t inputs = static_cast<std::size_t>(Line.CountAI + Line.CountDI);
  const std::size_t outputs = static_cast<std::size_t>(Line.CountAO + Line.CountDO);
  // Positions past the eighth make the place unusable instead of being read outside the arrays.
  if (first + inputs > kPositions || first + outputs > kPositions) return false;
  for (std::size_t i = first; i < first + inputs; ++i) {
    if (m.Inp_Circuit[i] != circNone) return false;
  }
  for (std::size_t o = first; o < first + outputs; ++o) {
    if (m.Out_Circuit[o] != circNone) return false;
  }
  return true;
}

void ScanIOMacro(TLogicLine& Line) {
  struct TGroup {
    char16_t Open;
    char16_t Close;
    std::u16string& Content;
    std::int32_t& Count;
  };
  // The references make the loop write each content and count straight into the line; groups are
  // cut in the order (), [], {}, <>.
  TGroup groups[] = {{u'(', u')', Line.CircDI, Line.CountDI},
                     {u'[', u']', Line.CircDO, Line.CountDO},
                     {u'{', u'}', Line.CircAI, Line.CountAI},
                     {u'<', u'>', Line.CircAO, Line.CountAO}};
  std::u16string& text = Line.Line;
  for (TGroup& g : groups) {
    g.Content.clear();
    // Both searches run on the text left after earlier groups were cut, and only the first of each
    // bracket counts, so a closing bracket before the opening one leaves the group uncut.
    const std::size_t open = text.find(g.Open);
    const std::size_t close = text.find(g.Close);
    // npos compares above every position: a missing backquote never stops a group.
    if (open != std::u16string::npos && close != std::u16string::npos && open < close &&
        open < text.find(cValueQuote)) {
      // The content excludes the brackets, while the erase removes them as well, so only parameter
      // text remains.
      g.Content.assign(text, open + 1, close - open - 1);
      text.erase(open, close - open + 1);
    }
    // Counted even when no group was found, from the cleared content.
    g.Count = FieldCount(g.Content, cFieldSep);
  }
}

}  // namespace trivane
