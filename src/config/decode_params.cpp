/*
 * Turns the parameter bytes of one element instance into "#logic" tokens. DecodeParams walks the
 * catalogue's parameter ranges, finds each byte's position in the cell from the instance index and
 * the element's SettSpace, and passes it to the text, number, bits or byte writer for the range's
 * kind. Every writer reads its byte through SideByte and writes nothing when the byte lies past
 * its side. Text and number bytes decode into a variable or a constant reference. A constant text
 * shown here is marked in Tables, so the decoder can tell whether escapes found later make it
 * write the logic again.
 */
#include "config/decode_params.h"

#include "config/config_keywords.h"
#include "config/encodings.h"
#include "images/conversions.h"

namespace trivane {
namespace {

constexpr std::int32_t kSide0Bytes = 16;  // Cnf0 then Cnf1
constexpr std::int32_t kSide1Bytes = 8;   // Cnf1

// The longest time of day that "HH:MM:SS" codes back: 29:59:59.
constexpr std::int32_t kStampMax = 29 * 3600 + 59 * 60 + 59;

// The byte at S of a side; false past the side.
bool SideByte(const TSetting_Macro& Macro, int Side, std::int32_t S, std::uint8_t& Byte) {
  if (S < 0) return false;
  if (Side == 0) {
    if (S >= kSide0Bytes) return false;
    // Side 0 runs on from Cnf0 into Cnf1: S 10 on side 0 reads Cnf1[2], while the same S on side 1
    // is past the side and yields false.
    Byte = S < 8 ? Macro.Cnf0[static_cast<std::size_t>(S)]
                 : Macro.Cnf1[static_cast<std::size_t>(S - 8)];
    return true;
  }
  if (S >= kSide1Bytes) return false;
  Byte = Macro.Cnf1[static_cast<std::size_t>(S)];
  return true;
}

void AppendDigit(std::u16string& Out, std::int32_t Digit) {
  // Adds the single character u'0' + Digit, so only 0..9 give a decimal digit.
  Out += static_cast<char16_t>(u'0' + Digit);
}

// Keyword, side digit, offset digit.
void AppendHead(std::u16string& Out, std::u16string_view Keyword, int Side, std::int32_t O) {
  Out += Keyword;
  AppendDigit(Out, Side);
  AppendDigit(Out, O);
}

void AppendValue(std::u16string& Out, std::u16string_view Value) {
  Out += cValueQuote;
  Out += Value;
  Out += cValueQuote;
}

void AppendVariable(std::u16string& Out, const TParamRef& Ref) {
  Out += u'V';
  Out += cValueQuote;
  // The index is written as two hex digits: byte 131 decodes to variable 2 and is written as V
  // with 02 between quotes.
  AppendHex2(Out, Ref.Index);
  Out += cValueQuote;
}

void TextParam(std::u16string& Out, const TSetting_Macro& Macro, int Side, std::int32_t S,
               std::int32_t O, const TDecodeTables& Tables) {
  std::uint8_t byte = 0;
  if (!SideByte(Macro, Side, S, byte)) return;
  const TParamRef ref = DecodeParamRef(byte);
  if (ref.Kind == prNone) return;
  if (ref.Kind == prVariable) {
    AppendHead(Out, u"TXT", Side, O);
    AppendVariable(Out, ref);
    return;
  }
  // A constant's index is its byte minus 1, so byte 5 names Set_Text entry 4; an index past the
  // table gives nullptr and no token.
  const std::uint8_t* entry = Tables.Set_Text.Entry(ref.Index);
  // An empty constant is no text: the coder stores no reference for it.
  if (entry == nullptr || entry[0] == 0) return;
  AppendHead(Out, u"TXT", Side, O);
  Out += u'C';
  AppendValue(Out, ConstantText(Tables, ref.Index));
  // Records that the logic shows this entry, so a later escape of it makes the decoder write the
  // logic again.
  MarkLogicText(Tables, ref.Index);
}

void VarParam(std::u16string& Out, const TSetting_Macro& Macro, int Side, std::int32_t S,
              TFracValue F, std::int32_t O, const TDecodeTables& Tables) {
  std::uint8_t byte = 0;
  if (!SideByte(Macro, Side, S, byte)) return;
  const TParamRef ref = DecodeParamRef(byte);
  if (ref.Kind == prNone) return;
  if (ref.Kind == prVariable) {
    AppendHead(Out, u"VAR", Side, O);
    AppendDigit(Out, F);
    AppendVariable(Out, ref);
    return;
  }
  // A constant reference past the number table writes nothing.
  if (ref.Index >= Tables.Set_Numer.size()) return;
  const std::int32_t value = Tables.Set_Numer[ref.Index];
  // A constant 0 is no value: the coder stores no reference for it.
  if (value == 0) return;
  // A time of day that "HH:MM:SS" cannot carry back (negative, or 30 hours and more) is
  // written as the plain number it is, with the scaling digit that says so.
  const TFracValue kind = F == fvStamp && (value < 0 || value > kStampMax) ? fvDirect : F;
  AppendHead(Out, u"VAR", Side, O);
  AppendDigit(Out, kind);
  Out += u'C';
  AppendValue(Out, IntToFloatStr(value, kind, u'.', false));
}

void ByteParam(std::u16string& Out, const TSetting_Macro& Macro, int Side, std::int32_t S,
               std::int32_t O) {
  std::uint8_t byte = 0;
  if (!SideByte(Macro, Side, S, byte)) return;
  AppendHead(Out, u"BYTE", Side, O);
  // Unlike text and number bytes, every byte value is written, 0 included, as a plain decimal.
  AppendValue(Out, IntToFloatStr(byte, fvDirect, u'.', false));
}

}  // namespace

void Param0_As_Text(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S,
                    std::int32_t O, const TDecodeTables& Tables) {
  TextParam(Out, Macro, 0, S, O, Tables);
}

void Param1_As_Text(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S,
                    std::int32_t O, const TDecodeTables& Tables) {
  TextParam(Out, Macro, 1, S, O, Tables);
}

void Param0_As_Bits(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S,
                    std::int32_t O) {
  std::uint8_t byte = 0;
  // A bits byte of 0 writes no token.
  if (!SideByte(Macro, 0, S, byte) || byte == 0) return;
  AppendHead(Out, u"BITS", 0, O);
  AppendValue(Out, ByteToBits(byte));
}

void Param0_As_Var(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S, TFracValue F,
                   std::int32_t O, const TDecodeTables& Tables) {
  VarParam(Out, Macro, 0, S, F, O, Tables);
}

void Param1_As_Var(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S, TFracValue F,
                   std::int32_t O, const TDecodeTables& Tables) {
  VarParam(Out, Macro, 1, S, F, O, Tables);
}

void Param0_As_Byte(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S,
                    std::int32_t O) {
  ByteParam(Out, Macro, 0, S, O);
}

void Param1_As_Byte(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S,
                    std::int32_t O) {
  ByteParam(Out, Macro, 1, S, O);
}

std::u16string DecodeParams(const TLogicElement& Element, std::int32_t E_idx,
                            const TSetting_Macro& Macro, const TDecodeTables& Tables) {
  std::u16string out;
  // ParamCount is clamped to the size of Params, so a larger count never reads past the array.
  const std::size_t ranges =
      Element.ParamCount < Element.Params.size() ? Element.ParamCount : Element.Params.size();
  for (std::size_t r = 0; r < ranges; ++r) {
    const TParamRange& range = Element.Params[r];
    for (std::int32_t p = range.First; p <= range.Last; ++p) {
      // Instances sit SettSpace bytes apart: with E_idx 2, SettSpace 4 and p 1, s is 9, which on
      // side 0 is Cnf1[1].
      const std::int32_t s = E_idx * Element.SettSpace + p;
      switch (range.Kind) {
        case pkText:
          TextParam(out, Macro, range.Side, s, p, Tables);
          break;
        case pkVar:
          VarParam(out, Macro, range.Side, s, range.Frac, p, Tables);
          break;
        case pkBits:
          // Bits are read only from side 0; a bits range on side 1 writes nothing.
          if (range.Side == 0) Param0_As_Bits(out, Macro, s, p);
          break;
        case pkByte:
          ByteParam(out, Macro, range.Side, s, p);
          break;
      }
    }
  }
  return out;
}

}  // namespace trivane
