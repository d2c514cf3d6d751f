/*
 * Converts four-byte IP fields, six-byte MAC fields and bit masks to and from the texts the
 * operator edits. The writers build UTF-16 strings digit by digit. The readers walk a copy of the
 * input, removing a separator with CheckAndDelChar before every group after the first and reading
 * one bounded number with GetDecNum or GetHexNum, storing each byte as soon as it is read.
 */
#include <string>

#include "images/conversions.h"

namespace trivane {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Digits are collected least significant first and pushed out in reverse; ten slots hold any
// 32-bit value, and the do-while makes 0 give "0".
void AppendDecimal(std::u16string& out, unsigned value) {
  char16_t digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

std::u16string Array4ToIp(std::span<const std::uint8_t, 4> Data) {
  std::u16string result;
  result.reserve(15);
  for (std::size_t i = 0; i < Data.size(); ++i) {
    if (i != 0) result.push_back(u'.');
    AppendDecimal(result, Data[i]);
  }
  return result;
}

bool StrIpToArray(std::u16string_view Input, std::span<std::uint8_t, 4> Dest) {
  std::u16string rest(Input);
  for (std::size_t i = 0; i < Dest.size(); ++i) {
    // Location 1 requires the dot to be the very next character, so "1..2.3.4" fails at the second
    // dot.
    if (i != 0 && !CheckAndDelChar(rest, u'.', 1)) return false;
    std::int32_t value = 0;
    // At most three digits, stopping early at a non-digit and removed from rest; "256" fails the
    // 0..255 limit.
    if (!GetDecNum(rest, value, 3, true, true, 0, 255)) return false;
    Dest[i] = static_cast<std::uint8_t>(value);
  }
  return true;
}

std::u16string Array6ToMac(std::span<const std::uint8_t, 6> Data) {
  std::u16string result;
  result.reserve(17);
  for (std::size_t i = 0; i < Data.size(); ++i) {
    if (i != 0) result.push_back(u'-');
    // High nibble first, so 0x3A gives "3A".
    result.push_back(kHexDigits[Data[i] >> 4]);
    result.push_back(kHexDigits[Data[i] & 0x0F]);
  }
  return result;
}

bool StrMacToArray(std::u16string_view Input, std::span<std::uint8_t, 6> Dest) {
  std::u16string rest(Input);
  for (std::size_t i = 0; i < Dest.size(); ++i) {
    if (i != 0 && !CheckAndDelChar(rest, u'-', 1)) return false;
    std::int32_t value = 0;
    if (!GetHexNum(rest, value, 2, true, false, 0, 255)) return false;
    Dest[i] = static_cast<std::uint8_t>(value);
  }
  return true;
}

std::u16string ByteToBits(std::uint8_t Data) {
  std::u16string result;
  for (int bit = 7; bit >= 0; --bit) {
    // Bit numbers go out from 7 down, so 0x81 gives "70".
    if ((Data >> bit) & 1) result.push_back(static_cast<char16_t>(u'0' + bit));
  }
  return result;
}

bool StrBitsToByte(std::u16string_view Input, std::uint8_t* pDest) {
  if (pDest == nullptr) return false;
  std::uint8_t mask = 0;
  for (const char16_t c : Input) {
    if (c < u'0' || c > u'7') return false;
    // A repeated digit only sets its bit again; an empty text gives mask 0 and true.
    mask |= static_cast<std::uint8_t>(1u << (c - u'0'));
  }
  *pDest = mask;
  return true;
}

}  // namespace trivane
