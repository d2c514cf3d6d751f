#include "config/param_coder.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "config/coder_errors.h"
#include "config/config_keywords.h"
#include "config/constant_pools.h"
#include "config/logic_catalogue.h"
#include "config/text_fields.h"
#include "images/conversions.h"

namespace trivane {
namespace {

constexpr std::u16string_view kText = u"TXT";
constexpr std::u16string_view kBits = u"BITS";
constexpr std::u16string_view kVar = u"VAR";
constexpr std::u16string_view kByte = u"BYTE";

constexpr std::int32_t kParamBytes = 16;  // Cnf0 then Cnf1
constexpr std::int32_t kSide1Bytes = 8;   // Cnf1

// Variable references (TXTcpV, VARcpfV) name variables 00..7E.
constexpr std::int32_t kMaxVariable = paramMaxVariable;

struct TParamContext {
  TSetting_Macro& Cell;
  std::int32_t Base;
  TLogicImage& Image;
  bool Formula;  // old analog inputs: numbers go into FormulaText
  std::u16string FormulaText;
};

// The side digit and the position digit; the addressed byte, or nullptr when either is
// unreadable or the byte lies outside the element's cell.
std::uint8_t* ReadSideAndPosition(std::u16string_view& Rest, TParamContext& Ctx, int& Side) {
  if (Rest.size() < 2 || (Rest[0] != u'0' && Rest[0] != u'1') || !IsHexNum(Rest[1])) {
    return nullptr;
  }
  Side = Rest[0] - u'0';
  std::u16string digit(Rest.substr(1, 1));
  std::int32_t pos = 0;
  GetHexNum(digit, pos, 1, false, false, 0, 15);
  Rest.remove_prefix(2);
  const std::int32_t at = Ctx.Base + pos;
  TSetting_Macro& m = Ctx.Cell;
  if (Side == 0) {
    if (at >= kParamBytes) return nullptr;
    return at < 8 ? &m.Cnf0[static_cast<std::size_t>(at)]
                  : &m.Cnf1[static_cast<std::size_t>(at - 8)];
  }
  return at < kSide1Bytes ? &m.Cnf1[static_cast<std::size_t>(at)] : nullptr;
}

// The text between the first two backquotes of Rest; that many characters plus the two quotes
// are then cut from Rest's front, so the quoted value must follow directly.
std::u16string_view TakeValue(std::u16string_view& Rest) {
  const std::u16string_view value = ParamGet(Rest, cValueQuote);
  Rest.remove_prefix(std::min(Rest.size(), value.size() + 2));
  return value;
}

// Hexadecimal variable number 00..7E at the start of Value; what follows the digits is ignored.
bool ReadVariable(std::u16string_view Value, std::int32_t& Number) {
  std::u16string digits(Value.substr(0, 2));
  return GetHexNum(digits, Number, 2, false, true, 0, kMaxVariable);
}

std::u16string DecimalText(std::int32_t Value) {
  return IntToFloatStr(Value, fvDirect, u'.', false);
}

bool CodeTextParam(std::u16string_view& Rest, TParamContext& Ctx) {
  int side = 0;
  std::uint8_t* byte = ReadSideAndPosition(Rest, Ctx, side);
  if (byte == nullptr) return CodeFail(ceTextParam);
  const char16_t kind = Rest.empty() ? u'\0' : Rest[0];
  if (kind != u'C' && kind != u'V') return CodeFail(ceTextLocation);
  Rest.remove_prefix(1);
  const std::u16string_view value = TakeValue(Rest);
  if (kind == u'C') return CodeConstText(value, Ctx.Image.Set_Text, *byte);
  std::int32_t variable = 0;
  if (!ReadVariable(value, variable)) return CodeFail(ceTextParam);
  *byte = ParamVariableRef(variable);
  return true;
}

bool CodeBitsParam(std::u16string_view& Rest, TParamContext& Ctx) {
  int side = 0;
  std::uint8_t* byte = ReadSideAndPosition(Rest, Ctx, side);
  if (byte == nullptr) return CodeFail(ceBitsParam);
  if (!StrBitsToByte(TakeValue(Rest), byte)) return CodeFail(ceBitValue);
  return true;
}

bool CodeByteParam(std::u16string_view& Rest, TParamContext& Ctx) {
  int side = 0;
  std::uint8_t* byte = ReadSideAndPosition(Rest, Ctx, side);
  if (byte == nullptr) return CodeFail(ceByteParam);
  std::u16string digits(TakeValue(Rest).substr(0, 3));
  std::int32_t value = 0;
  if (!GetDecNum(digits, value, 3, false, true, 0, 255)) return CodeFail(ceByteValue);
  *byte = static_cast<std::uint8_t>(value);
  return true;
}

// One term of an old analog input's formula: the constant with "," as decimal point, or the
// variable reference, then "*" for side 0 and "+" for side 1. The reference's backslash is
// written escaped so that storing the formula keeps it as a backslash byte, which the decoder
// shows back in the same escaped form.
void AppendFormulaTerm(TParamContext& Ctx, int Side, bool Variable, std::int32_t Number) {
  std::u16string& f = Ctx.FormulaText;
  if (!f.empty()) f += u' ';
  if (Variable) {
    f += u"\\\\z";
    f += DecimalText(Number);
  } else {
    f += IntToFloatStr(Number, fvAnalog, u',', false);
  }
  f += Side == 0 ? u" *" : u" +";
}

bool CodeVarParam(std::u16string_view& Rest, TParamContext& Ctx) {
  int side = 0;
  std::uint8_t* byte = ReadSideAndPosition(Rest, Ctx, side);
  if (byte == nullptr || Rest.empty() || Rest[0] < u'0' || Rest[0] > u'3') {
    return CodeFail(ceVarParam);
  }
  const auto frac = static_cast<TFracValue>(Rest[0] - u'0');
  Rest.remove_prefix(1);
  const char16_t kind = Rest.empty() ? u'\0' : Rest[0];
  if (kind != u'C' && kind != u'V') return CodeFail(ceVarLocation);
  Rest.remove_prefix(1);
  const std::u16string_view value = TakeValue(Rest);

  std::int32_t number = 0;
  const bool variable = kind == u'V';
  if (variable ? !ReadVariable(value, number) : !StrFloatToInt(value, frac, number)) {
    return CodeFail(ceVarParam);
  }
  if (Ctx.Formula) {
    AppendFormulaTerm(Ctx, side, variable, number);
    return true;
  }
  if (variable) {
    *byte = ParamVariableRef(number);
    return true;
  }
  return CodeConstNumer(number, Ctx.Image.Set_Numer, *byte);
}

}  // namespace

bool ParamMacro(const TLogicLine& Line, std::uint8_t MType, TLogicImage& Image, std::int32_t M_idx,
                std::int32_t E_idx, bool EnOld) {
  const std::int32_t base = E_idx * Line.SettSpace;
  if (M_idx < 0 || M_idx >= Image.MacroMax() || base < 0 || base >= kParamBytes) {
    return CodeFail(ceUnknownParam);
  }
  TParamContext ctx{Image.Set_Macro[static_cast<std::size_t>(M_idx)],
                    base,
                    Image,
                    EnOld && (MType == cOldAinp0Code || MType == cOldAinp1Code),
                    {}};

  std::u16string_view rest = Line.Line;
  while (!rest.empty()) {
    bool ok = false;
    if (rest.starts_with(kText)) {
      rest.remove_prefix(kText.size());
      ok = CodeTextParam(rest, ctx);
    } else if (rest.starts_with(kBits)) {
      rest.remove_prefix(kBits.size());
      ok = CodeBitsParam(rest, ctx);
    } else if (rest.starts_with(kVar)) {
      rest.remove_prefix(kVar.size());
      ok = CodeVarParam(rest, ctx);
    } else if (rest.starts_with(kByte)) {
      rest.remove_prefix(kByte.size());
      ok = CodeByteParam(rest, ctx);
    } else {
      return CodeFail(ceUnknownParam);
    }
    if (!ok) return false;
  }

  if (ctx.Formula && !ctx.FormulaText.empty()) {
    std::uint8_t index = 0;
    if (!CodeConstText(ctx.FormulaText, Image.Set_Text, index)) return false;
    // Old analog inputs hold one parameter byte per element, so base is below 8 here.
    if (base >= kSide1Bytes) return CodeFail(ceUnknownParam);
    ctx.Cell.Cnf1[static_cast<std::size_t>(base)] = index;
  }
  return true;
}

}  // namespace trivane
