/*
 * Codes the text and number variable sections. CodeVariables walks the lines and stops at a
 * section header, which it leaves in place, or at an empty line. It hands every other line to a
 * lambda that reads the key's index with ReadVariableKey and stores the value there.
 */
#include "config/variable_coder.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "config/coder_errors.h"
#include "config/config_keywords.h"
#include "images/conversions.h"

namespace trivane {
namespace {

// Key, one or two hexadecimal digits 0..Max and "="; Value receives the rest of the line.
bool ReadVariableKey(std::u16string_view Line, std::u16string_view Key, std::int32_t Max,
                     std::int32_t& Number, std::u16string_view& Value) {
  // At most three characters follow Key here, enough for two hexadecimal digits and the "=".
  std::u16string head(Line.substr(Key.size(), 3));
  const std::size_t before = head.size();
  if (!GetHexNum(head, Number, 2, true, true, 0, Max) || !CheckAndDelChar(head, u'=', 1)) {
    return false;
  }
  // The shrink of head tells how much the number and "=" took. For "text_1A=abc" all 3 characters
  // go, and for "text_5=abc" head "5=a" becomes "a", so 2 go.
  Value = Line.substr(Key.size() + before - head.size());
  return true;
}

// Reads lines until a header (kept) or an empty line (consumed); CodeLine codes one line.
template <typename TCodeLine>
bool CodeVariables(TConfigText& Settings, TCodeLine CodeLine) {
  while (!Settings.Empty()) {
    const std::u16string_view line = Settings.FirstLine();
    SetLastLine(line);
    // Tested before DelLine so that the next section's coder still sees its header.
    if (line.starts_with(cSectionMark)) return true;
    Settings.DelLine();
    if (line.empty()) return true;
    if (!CodeLine(line)) return false;
  }
  return true;
}

}  // namespace

bool CodeText(TConfigText& Settings, std::span<TByteText256> Var_Text, std::int32_t TextMax) {
  // Keeps indexes inside the span. A TextMax of 255 with 128 entries allows 0..127.
  const std::int32_t max = std::min(TextMax, static_cast<std::int32_t>(Var_Text.size()) - 1);
  return CodeVariables(Settings, [&](std::u16string_view line) {
    // The key is checked before the index, so an unknown key and a bad number give different
    // errors.
    if (!line.starts_with(cText)) return CodeFail(ceUnknownSetting);
    std::int32_t n = 0;
    std::u16string_view value;
    if (!ReadVariableKey(line, cText, max, n, value)) return CodeFail(ceTextNumber);
    TByteText256& entry = Var_Text[static_cast<std::size_t>(n)];
    StrToArray(value, entry.data(), static_cast<std::int32_t>(entry.size()));
    return true;
  });
}

bool CodeNumer(TConfigText& Settings, std::span<std::int32_t> Var_Numer, std::int32_t NumerMax) {
  const std::int32_t max = std::min(NumerMax, static_cast<std::int32_t>(Var_Numer.size()) - 1);
  return CodeVariables(Settings, [&](std::u16string_view line) {
    if (!line.starts_with(cNumer)) return CodeFail(ceUnknownSetting);
    std::int32_t n = 0;
    std::u16string_view value;
    if (!ReadVariableKey(line, cNumer, max, n, value)) return CodeFail(ceNumerNumber);
    std::int32_t number = 0;
    // Lines already coded keep their stored values when this one fails.
    if (!StrFloatToInt(value, fvDirect, number)) return CodeFail(ceNumerValue);
    Var_Numer[static_cast<std::size_t>(n)] = number;
    return true;
  });
}

}  // namespace trivane
