#include "config/settings_coder.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "config/coder_errors.h"
#include "images/conversions.h"

namespace trivane {
namespace {

// Line begins with Key, one decimal digit 0..MaxIndex and "="; Index and Value receive the
// digit and what follows the "=".
bool MatchIndexedKey(std::u16string_view Line, std::u16string_view Key, int MaxIndex, int& Index,
                     std::u16string_view& Value) {
  if (!Line.starts_with(Key)) return false;
  Line.remove_prefix(Key.size());
  if (Line.size() < 2 || Line[0] < u'0' || Line[0] > u'0' + MaxIndex || Line[1] != u'=') {
    return false;
  }
  Index = Line[0] - u'0';
  Value = Line.substr(2);
  return true;
}

// At most MaxScan characters, all digits; what follows them is ignored.
bool ReadNumber(std::u16string_view Value, std::uint8_t MaxScan, std::int32_t LimitH,
                std::int32_t& Number) {
  std::u16string head(Value.substr(0, MaxScan));
  return GetDecNum(head, Number, MaxScan, false, false, 0, LimitH);
}

// The settings fields have the same names and types in both editions.
template <typename TConfig>
bool CodeSettingLine(std::u16string_view Line, TConfig& Config) {
  int n = 0;
  std::u16string_view value;
  std::int32_t number = 0;
  if (MatchIndexedKey(Line, cSettingIp, 4, n, value)) {
    return StrIpToArray(value, Config.IP[n]);
  }
  if (Line.starts_with(cSettingMac)) {
    return StrMacToArray(Line.substr(cSettingMac.size()), Config.MAC);
  }
  if (Line.starts_with(cSettingNetName)) {
    StrToArray(Line.substr(cSettingNetName.size()), Config.NETNAME.data(),
               static_cast<std::int32_t>(Config.NETNAME.size()));
    return true;
  }
  if (MatchIndexedKey(Line, cSettingText16, 3, n, value)) {
    StrToArray(value, Config.Text16[n].data(), static_cast<std::int32_t>(Config.Text16[n].size()));
    return true;
  }
  if (MatchIndexedKey(Line, cSettingText32, 4, n, value)) {
    StrToArray(value, Config.Text32[n].data(), static_cast<std::int32_t>(Config.Text32[n].size()));
    return true;
  }
  if (MatchIndexedKey(Line, cSettingNumer16, 6, n, value)) {
    if (!ReadNumber(value, 5, 65535, number)) return false;
    Config.Numer16[n] = static_cast<std::uint16_t>(number);
    return true;
  }
  if (MatchIndexedKey(Line, cSettingNumer8, 2, n, value)) {
    if (!ReadNumber(value, 3, 255, number)) return false;
    Config.Numer8[n] = static_cast<std::uint8_t>(number);
    return true;
  }
  if (MatchIndexedKey(Line, cSettingBit8, 0, n, value)) {
    return StrBitsToByte(value, &Config.Bits[n]);
  }
  return false;
}

template <typename TConfig>
bool CodeSettings(TConfigText& Settings, TConfig& Config) {
  // A section that runs to the end of the text ends there, even when its header was the last
  // line.
  while (!Settings.Empty()) {
    const std::u16string_view line = Settings.FirstLine();
    SetLastLine(line);
    if (line.starts_with(cSectionMark)) return true;
    Settings.DelLine();
    if (!CodeSettingLine(line, Config)) return CodeFail(ceUnknownSetting);
  }
  return true;
}

}  // namespace

bool CodeKVASettings(TConfigText& Settings, TTrivaneKVAConfig& Config) {
  return CodeSettings(Settings, Config);
}

bool CodeKVBSettings(TConfigText& Settings, TTrivaneKVBConfig& Config) {
  return CodeSettings(Settings, Config);
}

}  // namespace trivane
