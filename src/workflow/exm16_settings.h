#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/exm16.h"

namespace trivane {

// The items of the expansion module window's lists, in index order; a record field stores the
// chosen item's index unless a rule below says otherwise.
inline constexpr std::array<std::u16string_view, 7> kExmAnalogModeItems = {
    u"Analogowe",
    u"Identyfikacja DS1990A",
    u"Temperatura DS18B20",
    u"Temperatura i wilgotność DHT11",
    u"Temperatura i wilgotność DHT22",
    u"Temperatura 2 x DS18B20",
    u"Identyfikacja (MP) DS1990A"};
inline constexpr std::array<std::u16string_view, 2> kExmDigitalModeItems = {u"Port wejścia-wyjścia",
                                                                            u"Modulator PWM"};
// "Wyłączone", "DMX Kanał 1" to "DMX Kanał 16", "PWM Port 3" to "PWM Port 6".
inline constexpr std::size_t kExmOutputMapItemCount = 21;
std::u16string ExmOutputMapItem(std::size_t index);
inline constexpr std::array<std::u16string_view, 3> kExmSerialModeItems = {
    u"Port Trivane", u"Port RS485", u"Port DMX"};
inline constexpr std::array<std::u16string_view, 2> kExmDataBitsItems = {u"7", u"8"};
inline constexpr std::array<std::u16string_view, 5> kExmParityItems = {u"None", u"Even", u"Odd",
                                                                       u"Mark", u"Space"};
inline constexpr std::array<std::u16string_view, 3> kExmStopBitsItems = {u"1", u"1.5", u"2"};
// Both the module number to program and the module the record is sent to.
inline constexpr std::array<std::u16string_view, 4> kExmModuleItems = {u"1", u"2", u"3", u"4"};

inline constexpr std::size_t kExmAnalogInputs = 3;
inline constexpr std::size_t kExmDigitalPorts = 4;
inline constexpr std::size_t kExmAnalogOutputs = 8;
// A ROM code is 8 bytes, typed as 16 hexadecimal digits.
inline constexpr std::size_t kExmRomDigits = 16;
inline constexpr std::u16string_view kExmRomPreset = u"0000000000000000";
inline constexpr std::u16string_view kExmSpeedPreset = u"9600";
// Used when the speed text is not an integer.
inline constexpr std::uint16_t kExmFallbackSpeed = 9600;
inline constexpr int kExmDataBitsPreset = 1;  // "8"

// What the operator chose in the window: item indices (-1 for no item) and edit texts as typed.
struct TExm16Choices {
  std::array<int, kExmAnalogInputs> AnalogMode{};
  std::array<std::u16string, kExmAnalogInputs> Rom1{
      std::u16string(kExmRomPreset), std::u16string(kExmRomPreset), std::u16string(kExmRomPreset)};
  std::array<std::u16string, kExmAnalogInputs> Rom2{
      std::u16string(kExmRomPreset), std::u16string(kExmRomPreset), std::u16string(kExmRomPreset)};
  std::array<int, kExmDigitalPorts> DigitalMode{};
  std::array<int, kExmAnalogOutputs> OutputMap{};
  int SerialMode = 0;
  std::u16string Speed{kExmSpeedPreset};
  int DataBits = kExmDataBitsPreset;
  int Parity = 0;
  int StopBits = 0;
  int ModuleNumber = 0;  // "Zaprogramuj jako moduł numer:"
  int TargetModule = 0;  // "Modul": where the record is sent
};

// Output map rule: items 0 to 16 (off, DMX channels 1 to 16) are stored as they are, items 17
// to 20 (PWM ports 3 to 6) as 252 to 255. An index outside the list stores 0 (off), so a stray
// index can never switch an output on.
std::uint8_t A_MapCalculate(int index);

// ROM code rule: the text padded on the right with '0' to 16 characters, each pair of
// characters read as one hexadecimal byte, first pair first; a pair that is not two hexadecimal
// digits gives 0. Only the first 16 characters count, as many as the edit takes.
std::array<std::uint8_t, 8> RomCalculate(std::u16string_view text);

// The speed field: an integer from 0 to 65535 as typed, 9600 for a text that is not an
// integer (blanks around it ignored), and nothing for an integer outside the 16-bit field,
// which must be refused rather than sent cut to 16 bits (115200 would go out as 49664).
std::optional<std::uint16_t> ReadExmSpeed(std::u16string_view text);

inline constexpr std::u16string_view kMsgExmSpeedRange =
    u"Błąd: prędkość bodów musi być liczbą od 0 do 65535.";

// The record for the choices: zeros first, then every chosen field; Out_Config, Out_Time and
// Times stay zero. Nothing when the speed is refused.
std::optional<TExm16> BuildExm16(const TExm16Choices& choices);

// The module index the record goes to (0 to 3; a stray index gives module 0).
std::uint8_t TargetModuleOf(const TExm16Choices& choices);

}  // namespace trivane
