/*
 * Formats a flash image as Intel HEX text. IntelHexText walks the bytes in records aligned to 16
 * bytes and emits an extended linear address record whenever the upper 16 address bits change.
 * AppendRecord writes each record with its byte count, address, type, data and checksum. The upper
 * address is carried across the loop, so data records hold only the low 16 bits.
 */
#include "firmware/intel_hex_writer.h"

#include <algorithm>
#include <initializer_list>

namespace trivane::firmware {

namespace {

constexpr std::size_t kRecordBytes = 16;
constexpr std::uint8_t kData = 0x00;
constexpr std::uint8_t kEnd = 0x01;
constexpr std::uint8_t kUpperAddress = 0x04;
constexpr std::uint8_t kStartAddress = 0x05;

void AppendHex(std::string& text, std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  text += kDigits[value >> 4];
  text += kDigits[value & 0xF];
}

void AppendRecord(std::string& text, std::uint8_t type, std::uint16_t address,
                  std::span<const std::uint8_t> data) {
  // The checksum makes the sum of all record bytes zero modulo 256.
  std::uint8_t sum = 0;
  auto put = [&](std::uint8_t value) {
    AppendHex(text, value);
    sum = static_cast<std::uint8_t>(sum + value);
  };
  text += ':';
  put(static_cast<std::uint8_t>(data.size()));
  put(static_cast<std::uint8_t>(address >> 8));
  put(static_cast<std::uint8_t>(address));
  put(type);
  for (std::uint8_t value : data) put(value);
  // Example: the end record sums 00+00+00+01 = 1, so its checksum is 0x100 - 1 = 0xFF, giving
  // ":00000001FF"; a sum of 0 gives 0x100, which the cast turns to 00.
  AppendHex(text, static_cast<std::uint8_t>(0x100 - sum));
  text += "\r\n";
}

void AppendWord(std::string& text, std::uint8_t type, std::initializer_list<std::uint8_t> data) {
  AppendRecord(text, type, 0, std::span<const std::uint8_t>(data.begin(), data.size()));
}

}  // namespace

std::string IntelHexText(std::uint32_t start, std::span<const std::uint8_t> bytes,
                         std::uint32_t entry) {
  std::string text;
  // A full record line takes 45 characters: colon, 8 header digits, 32 data digits, 2 checksum
  // digits and CR LF; 64 more cover the closing records.
  text.reserve(bytes.size() / kRecordBytes * 45 + 64);
  bool haveUpper = false;
  std::uint16_t upper = 0;
  for (std::size_t offset = 0; offset < bytes.size();) {
    const std::uint32_t address = start + static_cast<std::uint32_t>(offset);
    // haveUpper forces an 04 record before the first data record even when the upper bits are
    // zero.
    if (!haveUpper || address >> 16 != upper) {
      upper = static_cast<std::uint16_t>(address >> 16);
      haveUpper = true;
      AppendWord(text, kUpperAddress,
                 {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
    }
    // Records start on 16-byte boundaries, so none crosses a 64 KiB boundary.
    const std::size_t count =
        std::min(kRecordBytes - address % kRecordBytes, bytes.size() - offset);
    // Example: at 0x0801FFF8 with 20 bytes left, count is 8; the next address, 0x08020000, brings
    // a new 04 record of 0x0802.
    AppendRecord(text, kData, static_cast<std::uint16_t>(address), bytes.subspan(offset, count));
    offset += count;
  }
  AppendWord(text, kStartAddress,
             {static_cast<std::uint8_t>(entry >> 24), static_cast<std::uint8_t>(entry >> 16),
              static_cast<std::uint8_t>(entry >> 8), static_cast<std::uint8_t>(entry)});
  AppendWord(text, kEnd, {});
  return text;
}

}  // namespace trivane::firmware
