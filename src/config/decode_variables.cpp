/*
 * Writes the "#text" and "#numer" sections. Each entry line is its keyword, its index as two hex
 * digits, "=" and its value, ending in CR LF.
 */
#include "config/config_keywords.h"
#include "config/decode_sections.h"
#include "images/conversions.h"

namespace trivane {

std::u16string DecodeTexts(std::span<const TByteText256> Texts, bool NoEmpty) {
  std::u16string out(cSectionText);
  out += cCrLf;
  for (std::size_t t = 0; t < Texts.size(); ++t) {
    const std::u16string value =
        CharNToString(Texts[t].data(), static_cast<std::int32_t>(Texts[t].size()));
    if (NoEmpty && value.empty()) continue;
    out += cText;
    // Entry 127 is written as 7F.
    AppendHex2(out, static_cast<std::uint32_t>(t));
    out += u'=';
    out += value;
    out += cCrLf;
  }
  return out;
}

std::u16string DecodeNumers(std::span<const std::int32_t> Numers) {
  std::u16string out(cSectionNumer);
  out += cCrLf;
  for (std::size_t n = 0; n < Numers.size(); ++n) {
    // A number of 0 is always left out, whereas empty texts are left out only with NoEmpty.
    if (Numers[n] == 0) continue;
    out += cNumer;
    AppendHex2(out, static_cast<std::uint32_t>(n));
    out += u'=';
    out += IntToFloatStr(Numers[n], fvDirect, u'.', false);
    out += cCrLf;
  }
  return out;
}

}  // namespace trivane
