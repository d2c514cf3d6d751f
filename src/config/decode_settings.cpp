/*
 * Writes the "#settings" section for either edition through one template, which reads the members
 * of the same name from both config types. The lines come in a fixed order: the IP addresses, the
 * MAC address, the network name, the text and number settings as indexed keys, and then the bit
 * byte, each line ending in CR LF.
 */
#include <string_view>

#include "config/config_keywords.h"
#include "config/decode_sections.h"
#include "images/conversions.h"

namespace trivane {
namespace {

// Key, index digit, "=".
void AppendIndexedKey(std::u16string& Out, std::u16string_view Key, std::size_t Index) {
  Out += Key;
  // The index is one character u'0' + Index, so it reads as a digit only for 0..9.
  Out += static_cast<char16_t>(u'0' + Index);
  Out += u'=';
}

template <std::size_t N>
std::u16string Text(const TByteText<N>& Field) {
  // All N bytes of the field are handed to CharNToString.
  return CharNToString(Field.data(), static_cast<std::int32_t>(N));
}

std::u16string Decimal(std::int32_t Value) {
  // A plain integer with fvDirect scaling and '.' as the separator.
  return IntToFloatStr(Value, fvDirect, u'.', false);
}

// Every line is written whatever NoEmpty says: each one is a setting of the controller.
template <typename TConfig>
std::u16string Settings(const TConfig& Config) {
  std::u16string out(cSectionSettings);
  out += cCrLf;
  for (std::size_t n = 0; n < Config.IP.size(); ++n) {
    AppendIndexedKey(out, cSettingIp, n);
    out += Array4ToIp(Config.IP[n]);
    out += cCrLf;
  }
  out += cSettingMac;
  out += Array6ToMac(Config.MAC);
  out += cCrLf;
  out += cSettingNetName;
  out += Text(Config.NETNAME);
  out += cCrLf;
  for (std::size_t n = 0; n < Config.Text16.size(); ++n) {
    AppendIndexedKey(out, cSettingText16, n);
    out += Text(Config.Text16[n]);
    out += cCrLf;
  }
  for (std::size_t n = 0; n < Config.Text32.size(); ++n) {
    AppendIndexedKey(out, cSettingText32, n);
    out += Text(Config.Text32[n]);
    out += cCrLf;
  }
  for (std::size_t n = 0; n < Config.Numer16.size(); ++n) {
    AppendIndexedKey(out, cSettingNumer16, n);
    out += Decimal(Config.Numer16[n]);
    out += cCrLf;
  }
  for (std::size_t n = 0; n < Config.Numer8.size(); ++n) {
    AppendIndexedKey(out, cSettingNumer8, n);
    out += Decimal(Config.Numer8[n]);
    out += cCrLf;
  }
  AppendIndexedKey(out, cSettingBit8, 0);
  // Only Bits[0] is written, as bit text under index 0.
  out += ByteToBits(Config.Bits[0]);
  out += cCrLf;
  return out;
}

}  // namespace

std::u16string DecodeSettings(const TTrivaneKVAConfig& Config) {
  return Settings(Config);
}

std::u16string DecodeSettings(const TTrivaneKVBConfig& Config) {
  return Settings(Config);
}

}  // namespace trivane
