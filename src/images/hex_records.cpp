/*
 * Parses one Intel HEX record line field by field and applies it to the flash image. Data records
 * are validated in full and only then copied into the window. The two address records replace the
 * base that the caller keeps between lines. ReadHex reads every field, reporting a line too short
 * before it looks at any digit and stopping at the first character that is not a hexadecimal
 * digit.
 */
#include "images/hex_records.h"

#include <algorithm>

namespace trivane {

namespace {

// Field positions in the record text, counted from 0 (":" is at 0).
constexpr std::size_t kCountAt = 1;
// Offsets of the four-digit address, the two-digit type and the data field, which takes two
// characters per byte.
constexpr std::size_t kAddressAt = 3;
constexpr std::size_t kTypeAt = 7;
constexpr std::size_t kDataAt = 9;

constexpr std::uint32_t kTypeData = 0x00;
constexpr std::uint32_t kTypeExtendedLinear = 0x04;
constexpr std::uint32_t kTypeStartLinear = 0x05;

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads `digits` hexadecimal digits at `at` into `value`.
THexRecordFault ReadHex(std::string_view line, std::size_t at, std::size_t digits,
                        std::uint32_t& value) {
  // Checked before any digit is read, so reading never runs past the end of the line.
  if (line.size() < at + digits) return THexRecordFault::Short;
  value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int digit = DigitValue(line[at + i]);
    if (digit < 0) return THexRecordFault::NotHex;
    // Most significant digit first: "1A" gives 1, then (1 << 4) | 10 = 26.
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return THexRecordFault::None;
}

THexRecordFault ApplyData(std::string_view line, std::uint32_t count, std::uint32_t addressBase,
                          std::span<std::uint8_t, kBufStmSize> image) {
  std::uint32_t address16 = 0;
  if (auto fault = ReadHex(line, kAddressAt, 4, address16); fault != THexRecordFault::None) {
    return fault;
  }
  // The whole data field is checked before the first byte is stored, so a damaged record leaves
  // the image as it was.
  if (line.size() < kDataAt + 2 * count) return THexRecordFault::Short;
  // This pass only validates; the byte values are read again when they are stored.
  std::uint32_t ignored = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (auto fault = ReadHex(line, kDataAt + 2 * i, 2, ignored); fault != THexRecordFault::None) {
      return fault;
    }
  }
  // In 64 bits, so that no base and offset can wrap around into the window.
  const std::uint64_t address = std::uint64_t{addressBase} + address16;
  // An address outside the window is skipped without a fault, for example any data record while
  // the base is still 0.
  if (address < kFlashBase || address > kFlashLast) return THexRecordFault::None;
  const std::size_t offset = static_cast<std::size_t>(address - kFlashBase);
  // Clips at the end of the image: offset 0xFFFFE with count 4 stores only 2 bytes.
  const std::size_t fits = std::min<std::size_t>(count, kBufStmSize - offset);
  for (std::size_t i = 0; i < fits; ++i) {
    std::uint32_t byte = 0;
    // Its result is not checked because every digit of these bytes passed the check above.
    ReadHex(line, kDataAt + 2 * i, 2, byte);
    image[offset + i] = static_cast<std::uint8_t>(byte);
  }
  return THexRecordFault::None;
}

}  // namespace

THexRecordFault ApplyHexRecord(std::string_view line, std::uint32_t& addressBase,
                               std::span<std::uint8_t, kBufStmSize> image) {
  // This also passes over the empty records that empty enciphered lines decipher to.
  if (line.empty() || line.front() != ':') return THexRecordFault::None;
  std::uint32_t count = 0, type = 0;
  if (auto fault = ReadHex(line, kCountAt, 2, count); fault != THexRecordFault::None) return fault;
  if (auto fault = ReadHex(line, kTypeAt, 2, type); fault != THexRecordFault::None) return fault;

  // A data record with count 0 falls through and is ignored.
  if (type == kTypeData && count > 0) return ApplyData(line, count, addressBase, image);
  if (type == kTypeExtendedLinear && count == 2) {
    std::uint32_t upper = 0;
    const auto fault = ReadHex(line, kDataAt, 4, upper);
    // Data "0800" gives base 0x08000000, so a following data record at address 0x1234 lands at
    // image offset 0x1234.
    if (fault == THexRecordFault::None) addressBase = upper << 16;
    return fault;
  }
  if (type == kTypeStartLinear && count == 4) {
    std::uint32_t base = 0;
    const auto fault = ReadHex(line, kDataAt, 8, base);
    if (fault == THexRecordFault::None) addressBase = base;
    return fault;
  }
  return THexRecordFault::None;
}

}  // namespace trivane
