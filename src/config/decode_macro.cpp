#include "config/decode_macro.h"

#include <array>
#include <string_view>

#include "config/config_keywords.h"
#include "config/decode_params.h"
#include "config/encodings.h"
#include "config/pin_vocabulary.h"
#include "config/text_fields.h"
#include "images/conversions.h"

namespace trivane {
namespace {

constexpr std::size_t kSlots = 8;

enum TPinKind { pinDigitalIn, pinDigitalOut, pinAnalogIn, pinAnalogOut };

struct TPinList {
  TPinKind Kind;
  char16_t Open;
  char16_t Close;
  std::u16string_view Labels;
  std::int32_t Count = 0;
};

// The line of one instance while it is built.
struct TInstance {
  const TSetting_Macro& Macro;
  const TDecodeTables& Tables;
  std::int32_t FirstSlot;
  std::size_t Input = 0;   // shared by the analog and digital input lists
  std::size_t Output = 0;  // shared by the analog and digital output lists
  bool Connected = false;
  std::u16string Line;
};

void AppendCircuit(TInstance& I, TPinKind Kind, std::uint8_t Code) {
  if (Code == circNone) return;
  I.Line += u' ';
  I.Line += cCircuitQuote;
  if (Kind == pinAnalogIn || Kind == pinAnalogOut) {
    I.Line += u'a';
    AppendHex2(I.Line, static_cast<std::uint32_t>(I.Tables.ANumbers.Use(Code)));
  } else if (Code == circDigitalConst0) {
    // The constants are written on outputs too: the coder accepts them there and writes
    // these codes, which must not come back as a circuit.
    I.Line += u"d=0";
  } else if (Code == circDigitalConst1) {
    I.Line += u"d=1";
  } else {
    I.Line += u'd';
    AppendHex2(I.Line, static_cast<std::uint32_t>(I.Tables.DNumbers.Use(Code)));
  }
  I.Line += cCircuitQuote;
  I.Connected = true;
}

void AppendPin(TInstance& I, TPinKind Kind, std::u16string_view Label) {
  const bool input = Kind == pinDigitalIn || Kind == pinAnalogIn;
  std::size_t& counter = input ? I.Input : I.Output;
  const std::size_t slot = static_cast<std::size_t>(I.FirstSlot) + counter++;
  I.Line += Label;
  if (slot >= kSlots) return;
  const TSetting_Macro& m = I.Macro;
  // NULL keeps the pin off every circuit but not its mode byte: the coder stores a mode given
  // after NULL, so leaving it out would clear the byte when the text is written back.
  if (Label != cNullPin) AppendCircuit(I, Kind, input ? m.Inp_Circuit[slot] : m.Out_Circuit[slot]);
  if (Kind == pinAnalogIn || Kind == pinAnalogOut) return;
  const std::u16string mode =
      input ? Get_DConfig(m.Inp_Config[slot], m.Inp_Time[slot], I.Tables.Param_Cell)
            : Get_DConfig(m.Out_Config[slot], m.Out_Time[slot], I.Tables.Param_Cell);
  if (mode.empty()) return;
  I.Line += u' ';
  I.Line += cOptionQuote;
  I.Line += mode;
  I.Line += cOptionQuote;
}

// AInp_Process, DInp_Process, AOut_Process and DOut_Process: a list with no labels writes
// nothing, not even its brackets.
void AppendPinList(TInstance& I, const TPinList& List) {
  if (List.Count == 0) return;
  I.Line += List.Open;
  for (std::int32_t k = 0; k < List.Count; ++k) {
    if (k > 0) I.Line += cFieldSep;
    AppendPin(I, List.Kind, FieldGet(List.Labels, k, cFieldSep));
  }
  I.Line += List.Close;
}

// Set_Multi: TAB "M" hh(M_Idx) ":", the keyword, "*", the count, "-" and the instance number.
void AppendHead(std::u16string& Out, std::u16string_view Template, std::int32_t M_Idx,
                std::int32_t E_idx) {
  Out += u"\tM";
  AppendHex2(Out, static_cast<std::uint32_t>(M_Idx));
  Out += u':';
  Out += ElementPrefix(Template).substr(1);
  Out += static_cast<char16_t>(u'1' + E_idx);
}

// An old element's instance that the current layout has no position for.
bool WithoutPlace(const TLogicElement& Element, std::int32_t E_idx) {
  return Element.Placement == plMapped &&
         FindOldNamePlacement(Element.Template, E_idx + 1) == nullptr;
}

}  // namespace

std::u16string GetTime(std::uint8_t Time, std::span<const std::int32_t, 16> Param_Cell) {
  // Cell 0 is no time cell: index 0 is the time 0 whatever the cell holds.
  auto time = [&](std::uint8_t Index) {
    return Index == 0 ? std::u16string(u"0")
                      : IntToFloatStr(Param_Cell[Index], fvTime, u'.', false);
  };
  std::u16string out = time(TimeIndexT1(Time));
  out += u';';
  out += time(TimeIndexT2(Time));
  return out;
}

std::u16string Get_DConfig(std::uint8_t Config, std::uint8_t Time,
                           std::span<const std::int32_t, 16> Param_Cell) {
  std::u16string out;
  if ((Config & optStatSync) != 0) {
    switch (OptEdge(Config)) {
      case optBothEdges:
        out += cL_BOTH_EDGE;
        break;
      case optRisingEdge:
        out += cL_RISI_EDGE;
        break;
      case optFallingEdge:
        out += cL_FALL_EDGE;
        break;
      default:
        out += cL_STAT_SYNC;
        break;
    }
  }
  const int impulses = OptImpulseCount(Config);
  if (impulses > 0) {
    out.append(static_cast<std::size_t>(impulses), cL_IMP1[0]);
    out += GetTime(Time, Param_Cell);
  } else if (OptFunction(Config) == optMono) {
    out += cL_MONO;
    out += GetTime(Time, Param_Cell);
  } else if (OptFunction(Config) == optFlip) {
    out += cL_FLIP;
  } else if (OptFunction(Config) == optGen) {
    out += cL_GEN;
    out += GetTime(Time, Param_Cell);
  }
  if (OptNegated(Config)) out += cL_NEG;
  return out;
}

std::u16string Decode_MACRO(const TLogicElement& Element, std::int32_t M_Idx,
                            const TSetting_Macro& Macro, const TDecodeTables& Tables,
                            bool NoEmpty) {
  const std::u16string_view t = Element.Template;
  // Inputs take their analog pins first, outputs too; the order of the lists on the line is
  // the order the coder reads them in.
  const std::array<TPinList, 4> lists = {{
      {pinAnalogIn, u'{', u'}', TemplatePinList(t, u'{', u'}')},
      {pinDigitalIn, u'(', u')', TemplatePinList(t, u'(', u')')},
      {pinAnalogOut, u'<', u'>', TemplatePinList(t, u'<', u'>')},
      {pinDigitalOut, u'[', u']', TemplatePinList(t, u'[', u']')},
  }};
  std::array<TPinList, 4> counted = lists;
  for (TPinList& list : counted) list.Count = FieldCount(list.Labels, cFieldSep);

  std::u16string out;
  const std::int32_t multi = Get_Multi(t);
  for (std::int32_t e = 0; e < multi; ++e) {
    TInstance instance{Macro, Tables, e * Element.ConnSpace, 0, 0, false, {}};
    AppendHead(instance.Line, t, M_Idx, e);
    for (const TPinList& list : counted) AppendPinList(instance, list);
    const std::u16string params = DecodeParams(Element, e, Macro, Tables);
    const bool empty = !instance.Connected && params.empty();
    if (empty && (NoEmpty || WithoutPlace(Element, e))) continue;
    out += instance.Line;
    out += params;
    out += cCrLf;
  }
  return out;
}

}  // namespace trivane
