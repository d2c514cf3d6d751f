#include "config/constant_pools.h"

#include <cstddef>
#include <string>

#include "config/coder_errors.h"
#include "images/conversions.h"

namespace trivane {
namespace {

// A byte whose escaped form is the one character Text[0]; such a character can only come from
// that byte, so any other first byte rules the entry out without escaping it.
bool FirstByteRulesOut(std::u16string_view Text, std::uint8_t First) {
  const char16_t c = Text.front();
  const bool plain = c >= 0x20 && c < 0x80 && c != u'\\' && c != u'`';
  return plain && First != c;
}

// Text in the form CharNToString writes what it stores. Two spellings of the same bytes are
// the same text here: a quote character that a configuration line carries escaped where it
// would clash ("\21", "\22", "\27" for !, " and '), which the decoder then writes so in every
// place, and a raw control character, which older texts hold where it is now escaped. Without
// this the entry such a text is stored in would never be found again, and each use would take
// another entry.
std::u16string ComparisonForm(std::u16string_view Text) {
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (c == u'\\' && i + 1 < Text.size() && Text[i + 1] == u'\\') {
      out += u"\\\\";
      ++i;
    } else if (c == u'\\' && i + 2 < Text.size() && Text[i + 1] == u'2' &&
               (Text[i + 2] == u'1' || Text[i + 2] == u'2' || Text[i + 2] == u'7')) {
      out += Text[i + 2] == u'1' ? u'!' : Text[i + 2] == u'2' ? u'"' : u'\'';
      i += 2;
    } else if (c > 0 && c < 0x20) {
      out += {u'\\', kHex[c >> 4], kHex[c & 0x0F]};
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

bool CodeConstText(std::u16string_view Text, const TTextPool& Set_Text, std::uint8_t& Idx) {
  Idx = 0;
  if (Text.empty()) return true;
  // A text whose first byte is 0 reads as empty wherever it is stored, and its entry would
  // count as free and be handed to the next text: it is the empty text.
  std::uint8_t first = 0;
  StrToArray(Text, &first, 1);
  if (first == 0) return true;
  // Texts are compared in their escaped form, as the configuration text writes them.
  const std::u16string plain = ComparisonForm(Text);
  for (std::int32_t k = 0; k < Set_Text.TextMax; ++k) {
    const std::uint8_t* entry = Set_Text.Entry(k);
    if (entry[0] == 0 || FirstByteRulesOut(plain, entry[0])) continue;
    if (CharNToString(entry, Set_Text.TextSize) == plain) {
      Idx = static_cast<std::uint8_t>(k + 1);
      return true;
    }
  }
  for (std::int32_t k = 0; k < Set_Text.TextMax; ++k) {
    std::uint8_t* entry = Set_Text.Entry(k);
    if (entry[0] != 0) continue;
    StrToArray(Text, entry, Set_Text.TextSize);
    Idx = static_cast<std::uint8_t>(k + 1);
    return true;
  }
  return CodeFail(ceNoConstText);
}

bool CodeConstNumer(std::int32_t Numer, std::span<std::int32_t> Set_Numer, std::uint8_t& Idx) {
  Idx = 0;
  if (Numer == 0) return true;
  for (std::size_t k = 0; k < Set_Numer.size(); ++k) {
    if (Set_Numer[k] == Numer) {
      Idx = static_cast<std::uint8_t>(k + 1);
      return true;
    }
  }
  for (std::size_t k = 0; k < Set_Numer.size(); ++k) {
    if (Set_Numer[k] != 0) continue;
    Set_Numer[k] = Numer;
    Idx = static_cast<std::uint8_t>(k + 1);
    return true;
  }
  return CodeFail(ceNoConstNumer);
}

bool CodeConstParamCell(std::int32_t Value, bool H_L, std::span<std::int32_t, 16> Param_Cell,
                        std::uint8_t& Idx) {
  const std::uint8_t keep = H_L ? 0x0F : 0xF0;
  const int shift = H_L ? 4 : 0;
  auto put = [&](std::size_t j) {
    Idx = static_cast<std::uint8_t>((Idx & keep) | (j << shift));
    return true;
  };
  if (Value == 0) return put(0);
  for (std::size_t j = 1; j < Param_Cell.size(); ++j) {
    if (Param_Cell[j] == Value) return put(j);
  }
  for (std::size_t j = 1; j < Param_Cell.size(); ++j) {
    if (Param_Cell[j] != 0) continue;
    Param_Cell[j] = Value;
    return put(j);
  }
  return CodeFail(ceNoTimeCell);
}

}  // namespace trivane
