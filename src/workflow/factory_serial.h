#pragma once

// How the factory names a new unit: its serial number from the running number and the date of
// programming, its MAC address from the running number, and the 40-byte personal block that
// carries both, with the chosen language, realization and subtype, in the unit's flash image.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace trivane {

class TSTM32BootLoader;

struct TDate {
  int Year = 2004;
  int Month = 1;  // 1..12
  int Day = 1;    // 1..31
};

// The local date of the machine.
TDate Today();

// First and last year that have a serial-number letter: 2004 = 'A' ... 2029 = 'Z' (the
// alphabet simply goes on after 2020 = 'Q').
inline constexpr int kFirstSerialYear = 2004;
inline constexpr int kLastSerialYear = 2029;
// The running number is written with four digits; a fifth would not fit the 8-character field.
inline constexpr int kMaxRunningNumber = 9999;
inline constexpr std::size_t kSerialChars = 8;

std::optional<char16_t> YearLetter(int year);    // F1
std::optional<char16_t> MonthLetter(int month);  // F2
std::optional<char16_t> DayLetter(int day);      // F3

// Characters 2 to 5 of a serial number read as a decimal number; `notNumber` when they are not
// one (also when the serial is shorter than two characters).
int RunningNumberOf(std::u16string_view serial, int notNumber);

// F1 + the running number in four digits + F2 + F3 + "X". Empty, with a Polish message in
// `error`, when the year has no letter or the number needs more than four digits.
std::u16string SerialFor(int running, const TDate& date, std::u16string& error);

// "02-4F-7C-00-HH-LL" of running + 1.
std::u16string MacText(int running);

// Addresses of the personal block and of the configuration record's MAC field of one board.
struct TPersonalPlace {
  std::uint32_t Block;  // 40 bytes
  std::uint32_t Mac;    // 6 bytes
};
inline constexpr TPersonalPlace kPersonalF101{0x0801DFD8, 0x0801E014};
inline constexpr TPersonalPlace kPersonalF405{0x08003FD8, 0x08010014};
inline constexpr std::uint32_t kPersonalBlockBytes = 40;

struct TPersonalData {
  std::u16string Mac;  // as in the MAC field: pairs of hexadecimal digits at 1-2, 4-5, ...
  std::u16string Subtype, Lang, Realization, Serial;
};

// Fills the personal block through `write` (flash address, byte) and writes the MAC bytes a
// second time at the record's MAC field. Texts keep the low byte of each character, padded with
// blanks to their field and cut at its end, so nothing lands outside the block.
void WritePersonalBlock(const TPersonalPlace& place, const TPersonalData& data,
                        const std::function<void(std::uint32_t, std::uint8_t)>& write);
void WritePersonalBlock(const TPersonalPlace& place, const TPersonalData& data,
                        TSTM32BootLoader& boot);

}  // namespace trivane
