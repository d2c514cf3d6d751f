/*
 * Forms the serial number and MAC text of a new unit, and writes them with the chosen list items
 * into the personal block of the flash image. A serial is a year letter, four digits of the
 * running number, a month letter, a day letter and 'X'; RunningNumberOf reads those four digits
 * back. WritePersonalBlock zeroes the block, writes the MAC bytes, the three texts and the serial
 * at fixed offsets, and copies the MAC bytes to a second place. One overload takes any byte
 * writer; the other sends each byte through a bootloader client.
 */
#include "workflow/factory_serial.h"

#include <array>
#include <ctime>

#include "factory/stm32_bootloader.h"
#include "images/uni_proc.h"
#include "workflow/local_time.h"

namespace trivane {
namespace {

constexpr std::u16string_view kYearLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::u16string_view kMonthLetters = u"SLMKJCIEWPTG";
constexpr std::u16string_view kDayLetters = u"123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr std::u16string_view kMacPrefix = u"02-4F-7C-00-";
constexpr std::size_t kMacTextChars = 17;
constexpr std::size_t kMacBytes = 6;

// Offsets and widths of the personal block's fields; the gaps between them stay zero.
constexpr std::uint32_t kSubtypeOffset = 16;
constexpr std::uint32_t kSubtypeChars = 3;
constexpr std::uint32_t kLangOffset = 22;
constexpr std::uint32_t kLangChars = 2;
constexpr std::uint32_t kRealizationOffset = 24;
constexpr std::uint32_t kRealizationChars = 4;
constexpr std::uint32_t kSerialOffset = 32;

std::optional<char16_t> LetterAt(std::u16string_view letters, int index) {
  if (index < 0 || index >= static_cast<int>(letters.size())) return std::nullopt;
  return letters[static_cast<std::size_t>(index)];
}

std::u16string Hex2(int value) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // Only the low eight bits of value matter: 0x1A3 gives "A3".
  return {kDigits[(value >> 4) & 0x0F], kDigits[value & 0x0F]};
}

}  // namespace

TDate Today() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalTime(now);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::optional<char16_t> YearLetter(int year) {
  // Years count from kFirstSerialYear, which gets 'A'. A year before it gives a negative index and
  // so no letter.
  if (year > kLastSerialYear) return std::nullopt;
  return LetterAt(kYearLetters, year - kFirstSerialYear);
}
std::optional<char16_t> MonthLetter(int month) {
  return LetterAt(kMonthLetters, month - 1);
}
std::optional<char16_t> DayLetter(int day) {
  // Days 1 to 9 use digits and days 10 to 31 use letters: day 10 gives 'A' and day 31 gives 'V'.
  return LetterAt(kDayLetters, day - 1);
}

int RunningNumberOf(std::u16string_view serial, int notNumber) {
  if (serial.size() < 2) return notNumber;
  // Reads up to four characters after the first. "A12" yields 12, and a letter among those
  // characters yields notNumber.
  const std::u16string_view digits = serial.substr(1, 4);
  int value = 0;
  for (const char16_t c : digits) {
    if (c < u'0' || c > u'9') return notNumber;
    value = value * 10 + (c - u'0');
  }
  return value;
}

std::u16string SerialFor(int running, const TDate& date, std::u16string& error) {
  const auto year = YearLetter(date.Year);
  const auto month = MonthLetter(date.Month);
  const auto day = DayLetter(date.Day);
  if (!year || !month || !day) {
    error =
        u"Błąd: brak litery roku " + FormatIntToStr(date.Year, 4, u'0') + u" w numerze seryjnym.";
    return {};
  }
  if (running > kMaxRunningNumber || running < 0) {
    error = u"Błąd: numer kolejny " + FormatIntToStr(running, 4, u'0') +
            u" przekracza 9999, numer seryjny nie zmieści się w 8 znakach.";
    return {};
  }
  // Example: running 42 on day 5 of month 3 in the first serial year gives "A0042M5X", eight
  // characters.
  return std::u16string(1, *year) + FormatIntToStr(running, 4, u'0') + *month + *day + u"X";
}

std::u16string MacText(int running) {
  const int next = running + 1;
  return std::u16string(kMacPrefix) + Hex2((next >> 8) & 0xFF) + u"-" + Hex2(next & 0xFF);
}

void WritePersonalBlock(const TPersonalPlace& place, const TPersonalData& data,
                        const std::function<void(std::uint32_t, std::uint8_t)>& write) {
  for (std::uint32_t i = 0; i < kPersonalBlockBytes; ++i) write(place.Block + i, 0);

  std::u16string mac = data.Mac;
  // Padding with blanks lets each of the six substr calls find its position in a short MAC text.
  if (mac.size() < kMacTextChars) mac.resize(kMacTextChars, u' ');
  std::array<std::uint8_t, kMacBytes> macBytes{};
  for (std::size_t i = 0; i < kMacBytes; ++i) {
    // Pairs start at every third character, skipping the separators, and get the "$" prefix before
    // SafeStrToInt.
    const std::u16string pair = u"$" + mac.substr(i * 3, 2);
    macBytes[i] = static_cast<std::uint8_t>(SafeStrToInt(pair) & 0xFF);
  }
  for (std::size_t i = 0; i < kMacBytes; ++i)
    write(place.Block + static_cast<std::uint32_t>(i), macBytes[i]);

  const auto text = [&](std::uint32_t offset, std::uint32_t width, std::u16string_view value) {
    for (std::uint32_t i = 0; i < width; ++i) {
      const char16_t c = i < value.size() ? value[i] : u' ';
      // Each text is cut or blank-padded to its width, and only the low byte of each character is
      // written.
      write(place.Block + offset + i, static_cast<std::uint8_t>(c & 0xFF));
    }
  };
  text(kSubtypeOffset, kSubtypeChars, data.Subtype);
  text(kLangOffset, kLangChars, data.Lang);
  text(kRealizationOffset, kRealizationChars, data.Realization);
  text(kSerialOffset, static_cast<std::uint32_t>(kSerialChars), data.Serial);

  // The same six MAC bytes written at the block start also go to place.Mac.
  for (std::size_t i = 0; i < kMacBytes; ++i)
    write(place.Mac + static_cast<std::uint32_t>(i), macBytes[i]);
}

void WritePersonalBlock(const TPersonalPlace& place, const TPersonalData& data,
                        TSTM32BootLoader& boot) {
  WritePersonalBlock(place, data, [&boot](std::uint32_t addr, std::uint8_t value) {
    boot.WriteByte(addr, value);
  });
}

}  // namespace trivane
