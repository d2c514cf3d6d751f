/*
 * Converts the expansion module window's item indices and edit texts into the bytes of a TExm16
 * record. BuildExm16 reads the speed first and gives up if it is refused. It then zeroes the
 * record and fills each field through a helper: ItemByte for plain indices, A_MapCalculate for
 * output maps and RomCalculate for ROM codes. ExmOutputMapItem produces the list texts whose
 * indices A_MapCalculate expects.
 */
#include "workflow/exm16_settings.h"

#include <cstring>
#include <string>

namespace trivane {
namespace {

constexpr int kExmLastDmxItem = 16;
constexpr int kExmFirstPwmItem = 17;
constexpr std::uint8_t kExmFirstPwmCode = 252;
constexpr std::uint32_t kExmSpeedMax = 65535;

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// A combo's item index as a record byte; no item chosen stores the first item's 0.
std::uint8_t ItemByte(int index) {
  // An index above 255 also stores 0 instead of wrapping, so 256 does not become 0 by truncation
  // but by this rule.
  return index < 0 || index > 255 ? 0 : static_cast<std::uint8_t>(index);
}

void PutRom(std::uint8_t (&field)[8], std::u16string_view text) {
  const std::array<std::uint8_t, 8> rom = RomCalculate(text);
  std::memcpy(field, rom.data(), rom.size());
}

}  // namespace

std::u16string ExmOutputMapItem(std::size_t index) {
  if (index == 0) return u"Wyłączone";
  const auto number = [](std::size_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  };
  if (index <= kExmLastDmxItem) return u"DMX Kanał " + number(index);
  // Items 17 to 20 are labelled PWM Port 3 to 6; for 17 the number is 17 - 17 + 3 = 3. Index 21
  // and above gives an empty text.
  if (index < kExmOutputMapItemCount) return u"PWM Port " + number(index - kExmFirstPwmItem + 3);
  return {};
}

std::uint8_t A_MapCalculate(int index) {
  if (index >= 0 && index <= kExmLastDmxItem) return static_cast<std::uint8_t>(index);
  if (index >= kExmFirstPwmItem && index < static_cast<int>(kExmOutputMapItemCount)) {
    // Example: item 19 stores 252 + (19 - 17) = 254.
    return static_cast<std::uint8_t>(kExmFirstPwmCode + (index - kExmFirstPwmItem));
  }
  return 0;
}

std::array<std::uint8_t, 8> RomCalculate(std::u16string_view text) {
  std::array<std::uint8_t, 8> rom{};
  // Text beyond 16 characters is dropped, and at() pads shorter text with '0'. So "AB" gives AB
  // followed by seven zero bytes, and an empty text gives all zeros.
  const std::u16string_view typed = text.substr(0, kExmRomDigits);
  const auto at = [&typed](std::size_t i) { return i < typed.size() ? typed[i] : u'0'; };
  for (std::size_t k = 0; k < rom.size(); ++k) {
    const int high = HexDigit(at(2 * k));
    const int low = HexDigit(at(2 * k + 1));
    // A bad digit zeroes only its own byte: a pair "G1" gives 0 while the other seven bytes are
    // kept.
    rom[k] = high < 0 || low < 0 ? 0 : static_cast<std::uint8_t>(high * 16 + low);
  }
  return rom;
}

std::optional<std::uint16_t> ReadExmSpeed(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  // A blank text or a lone sign is not an integer and gets the fallback speed, not a refusal.
  if (text.empty()) return kExmFallbackSpeed;
  std::uint32_t value = 0;
  bool tooLarge = false;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return kExmFallbackSpeed;
    // Keep scanning once out of range: a later letter still makes the text no integer at all.
    if (!tooLarge) value = value * 10 + static_cast<std::uint32_t>(c - u'0');
    tooLarge = tooLarge || value > kExmSpeedMax;
  }
  // Example: in "70000" the value passes 65535 at the fifth digit and is refused. "-0" gives 0,
  // while "-5" is refused like any other negative value.
  if (tooLarge || (negative && value != 0)) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<TExm16> BuildExm16(const TExm16Choices& choices) {
  const std::optional<std::uint16_t> speed = ReadExmSpeed(choices.Speed);
  if (!speed) return std::nullopt;
  TExm16 record;
  std::memset(&record, 0, sizeof record);
  for (std::size_t i = 0; i < kExmAnalogInputs; ++i) {
    record.A_PortMode[i] = ItemByte(choices.AnalogMode[i]);
    PutRom(record.DS18B20_Rom1[i], choices.Rom1[i]);
    PutRom(record.DS18B20_Rom2[i], choices.Rom2[i]);
  }
  for (std::size_t i = 0; i < kExmDigitalPorts; ++i) {
    record.D_PortMode[i] = ItemByte(choices.DigitalMode[i]);
  }
  for (std::size_t i = 0; i < kExmAnalogOutputs; ++i) {
    record.A_OutMap[i] = A_MapCalculate(choices.OutputMap[i]);
  }
  record.S_PortMode = ItemByte(choices.SerialMode);
  // The speed reaches SetSpeed only after ReadExmSpeed has confirmed that it fits 16 bits.
  SetSpeed(record, *speed);
  record.S_Bits = ItemByte(choices.DataBits);
  record.S_Parity = ItemByte(choices.Parity);
  record.S_Stops = ItemByte(choices.StopBits);
  // The module number to program is stored as its index 0 to 3, like any other list item.
  record.I2CAddr = ItemByte(choices.ModuleNumber);
  return record;
}

std::uint8_t TargetModuleOf(const TExm16Choices& choices) {
  const int index = choices.TargetModule;
  return index >= 0 && index < static_cast<int>(kExmModuleItems.size())
             ? static_cast<std::uint8_t>(index)
             : 0;
}

}  // namespace trivane
