/*
 * Codes the pin groups of a logic element into its macro cell and maps the text's circuit numbers
 * onto the image's. ConnMacro walks the analog and then the digital input groups, and after them
 * the output groups, with one position cursor per direction starting at E_idx * ConnSpace. Each
 * field names a circuit between circuit quotes, which CalcACircuit or CalcDCircuit turns into a
 * record number of the remap tables. Digital fields also carry an option: CalcDOption ORs its
 * modifiers into the option byte, and ScanTimeAndSave codes their times into Param_Cell.
 */
#include "config/pin_coder.h"

#include <array>

#include "config/coder_errors.h"
#include "config/config_keywords.h"
#include "config/constant_pools.h"
#include "config/pin_vocabulary.h"
#include "config/text_fields.h"
#include "images/conversions.h"

namespace trivane {
namespace {

// Digital constants that need no remap record.
constexpr std::u16string_view kConst0 = u"d=0";
constexpr std::u16string_view kConst1 = u"d=1";

// The circuit number a pin's text names, 00..FF. The remap table keeps one byte per number, so
// larger numbers are refused rather than folded onto a smaller one.
bool ReadTextCircuit(std::u16string_view Digits, std::uint8_t& Number) {
  // The length goes to GetHexNum as a byte, hence the 0xFF limit; all characters form one number,
  // so "1F" gives 31 and "100" (256) fails.
  if (Digits.empty() || Digits.size() > 0xFF) return false;
  std::u16string scan(Digits);
  std::int32_t value = 0;
  if (!GetHexNum(scan, value, static_cast<std::uint8_t>(scan.size()), false, false, 0, 0xFF)) {
    return false;
  }
  Number = static_cast<std::uint8_t>(value);
  return true;
}

// Image circuit (record + 1) of text circuit Number among the first Count records, taking the
// first unused record when the number is new.
bool Renumber(std::span<TDCircuitConn> Conns, std::uint8_t Number, std::uint8_t& Circ) {
  // A number already in use returns its record; for example, text circuit 07 held in record 2
  // becomes image circuit 3.
  for (std::size_t r = 0; r < Conns.size(); ++r) {
    if (Conns[r].Conn != 0 && Conns[r].Circ == Number) {
      Circ = static_cast<std::uint8_t>(r + 1);
      return true;
    }
  }
  // Otherwise the lowest record with Conn 0 is claimed; a full table fails, which the callers
  // report as ceNoDCircuit or ceNoACircuit.
  for (std::size_t r = 0; r < Conns.size(); ++r) {
    if (Conns[r].Conn != 0) continue;
    Conns[r].Conn = 1;
    Conns[r].Circ = Number;
    Circ = static_cast<std::uint8_t>(r + 1);
    return true;
  }
  return false;
}

bool IsNullField(std::u16string_view Field) {
  return Field == cNullPin;
}

bool CodeAnalogPins(std::u16string_view Group, std::int32_t Count, TLogicImage& Image,
                    std::array<std::uint8_t, 8>& Circuits, std::size_t& Pos) {
  // Pos advances for every field, null ones included, so a null field uses up its position and
  // leaves it untouched.
  for (std::int32_t k = 0; k < Count; ++k, ++Pos) {
    const std::u16string_view field = FieldGet(Group, k, cFieldSep);
    if (IsNullField(field)) continue;
    if (!CalcACircuit(ParamGet(field, cCircuitQuote), Image.ACircuitRemap, Circuits[Pos])) {
      return false;
    }
  }
  return true;
}

bool CodeDigitalPins(std::u16string_view Group, std::int32_t Count, TLogicImage& Image,
                     std::array<std::uint8_t, 8>& Circuits, std::array<std::uint8_t, 8>& Configs,
                     std::array<std::uint8_t, 8>& Times, std::size_t& Pos) {
  for (std::int32_t k = 0; k < Count; ++k, ++Pos) {
    const std::u16string_view field = FieldGet(Group, k, cFieldSep);
    if (IsNullField(field)) continue;
    // The option is coded only after its circuit succeeded; on failure, earlier pins remain
    // written.
    if (!CalcDCircuit(ParamGet(field, cCircuitQuote), Image.DCircuitRemap, Circuits[Pos]) ||
        !CalcDOption(ParamGet(field, cOptionQuote), Image.Param_Cell, Configs[Pos], Times[Pos])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ConnMacro(const TLogicLine& Line, TLogicImage& Image, std::int32_t M_idx, std::int32_t E_idx) {
  const std::size_t first = static_cast<std::size_t>(E_idx) * Line.ConnSpace;
  // The compiler refuses oversized groups before it gets here; this keeps the cell's arrays
  // safe whoever calls.
  if (M_idx < 0 || M_idx >= Image.MacroMax() || E_idx < 0 ||
      first + static_cast<std::size_t>(Line.CountAI + Line.CountDI) > 8 ||
      first + static_cast<std::size_t>(Line.CountAO + Line.CountDO) > 8) {
    return CodeFail(ceUnknownSetting);
  }
  TSetting_Macro& m = Image.Set_Macro[static_cast<std::size_t>(M_idx)];
  // Analog groups come before digital ones with one cursor per direction; with first 2, one analog
  // and two digital inputs place the analog pin at 2 and the digital pins at 3 and 4.
  std::size_t i = first;
  std::size_t o = first;
  return CodeAnalogPins(Line.CircAI, Line.CountAI, Image, m.Inp_Circuit, i) &&
         CodeDigitalPins(Line.CircDI, Line.CountDI, Image, m.Inp_Circuit, m.Inp_Config, m.Inp_Time,
                         i) &&
         CodeAnalogPins(Line.CircAO, Line.CountAO, Image, m.Out_Circuit, o) &&
         CodeDigitalPins(Line.CircDO, Line.CountDO, Image, m.Out_Circuit, m.Out_Config, m.Out_Time,
                         o);
}

bool CalcDCircuit(std::u16string_view Name, TDCircuitRemap& Remap, std::uint8_t& Circ) {
  // A field without a quoted circuit leaves its position unconnected.
  if (Name.empty()) {
    Circ = circNone;
    return true;
  }
  if (Name == kConst0) {
    Circ = circDigitalConst0;
    return true;
  }
  if (Name == kConst1) {
    Circ = circDigitalConst1;
    return true;
  }
  std::uint8_t number = 0;
  // A text circuit is "d" followed by hexadecimal digits; for example, "d1F" is text circuit 31.
  if (!Name.starts_with(u'd') || !ReadTextCircuit(Name.substr(1), number) ||
      !Renumber(Remap.DCircuitConns, number, Circ)) {
    return CodeFail(ceNoDCircuit);
  }
  return true;
}

bool CalcACircuit(std::u16string_view Name, TACircuitRemap& Remap, std::uint8_t& Circ) {
  if (Name.empty()) {
    Circ = circNone;
    return true;
  }
  std::uint8_t number = 0;
  if (!Name.starts_with(u'a') || !ReadTextCircuit(Name.substr(1), number) ||
      !Renumber(std::span(Remap.ACircuitConns).first(circMaxAnalog), number, Circ)) {
    return CodeFail(ceNoACircuit);
  }
  return true;
}

bool CalcDOption(std::u16string_view Name, std::span<std::int32_t, 16> Param_Cell,
                 std::uint8_t& Option, std::uint8_t& TimeParam) {
  // Both outputs are cleared first, so an empty option gives 0 and 0.
  Option = 0;
  TimeParam = 0;
  std::u16string text(Name);
  for (const TOptionModifier& modifier : OptionModifiers) {
    // Modifiers are searched in table order and only the first occurrence of each is cut; after
    // the cut, at points to what followed it, where its times must begin.
    const std::size_t at = text.find(modifier.Text);
    if (at == std::u16string::npos) continue;
    text.erase(at, modifier.Text.size());
    Option |= modifier.Bits;
    if (modifier.NeedsTimes && !ScanTimeAndSave(text, at, Param_Cell, TimeParam)) return false;
  }
  // Spaces may separate modifiers; any other leftover text is an unknown option.
  std::erase(text, u' ');
  if (!text.empty()) return CodeFail(cePinOption);
  return true;
}

bool ScanTimeAndSave(std::u16string& Text, std::size_t Pos, std::span<std::int32_t, 16> Param_Cell,
                     std::uint8_t& TimeParam) {
  std::u16string t1;
  std::u16string t2;
  bool second = false;
  std::size_t end = Pos;
  // The first time must end with ";", and any other character in it, a space included, fails. The
  // second time ends at the first character that is neither numeric nor ";", while a second ";"
  // fails. For example, "0.5;1.0 x" gives 0.5 and 1.0 and stops at the space.
  for (; end < Text.size(); ++end) {
    const char16_t c = Text[end];
    std::u16string& time = second ? t2 : t1;
    // A leading minus carries the negative times that an image can hold, so that they code
    // back to themselves instead of failing the whole configuration.
    if (IsDecNum(c) || c == u'.' || (c == u'-' && time.empty())) {
      time.push_back(c);
    } else if (c == u';' && !second) {
      second = true;
    } else if (second && c != u';') {
      break;
    } else {
      return CodeFail(cePinTime);
    }
  }
  // The scanned times are cut out, so CalcDOption's leftover check does not see them.
  if (Pos < Text.size()) Text.erase(Pos, end - Pos);

  std::int32_t time1 = 0;
  std::int32_t time2 = 0;
  // Both times must convert before either is stored in Param_Cell.
  if (!StrFloatToInt(t1, fvTime, time1) || !StrFloatToInt(t2, fvTime, time2)) {
    return CodeFail(cePinTime);
  }
  return CodeConstParamCell(time1, true, Param_Cell, TimeParam) &&
         CodeConstParamCell(time2, false, Param_Cell, TimeParam);
}

}  // namespace trivane
