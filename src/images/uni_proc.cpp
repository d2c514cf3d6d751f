/*
 * Reads numbers leniently and formats them with padding. SafeStrToInt skips blanks, takes an
 * optional sign and an optional "$", then builds an unsigned magnitude digit by digit. Before each
 * step it checks the magnitude against the signed limit. FormatIntToStr collects digits in
 * reverse, adds the sign and the padding, then flips the result.
 */
#include "images/uni_proc.h"

#include <cstdint>
#include <limits>

namespace trivane {
namespace {

int DigitValue(char16_t c, unsigned base) {
  int d = -1;
  if (c >= u'0' && c <= u'9') {
    d = c - u'0';
  } else if (c >= u'a' && c <= u'f') {
    d = c - u'a' + 10;
  } else if (c >= u'A' && c <= u'F') {
    d = c - u'A' + 10;
  }
  // A digit not below the base is rejected, so 'a' ends a decimal number.
  return d < static_cast<int>(base) ? d : -1;
}

}  // namespace

std::int64_t SafeStrToInt(std::u16string_view Text) {
  std::size_t i = 0;
  while (i < Text.size() && (Text[i] == u' ' || Text[i] == u'\t')) ++i;

  bool negative = false;
  if (i < Text.size() && (Text[i] == u'+' || Text[i] == u'-')) negative = Text[i++] == u'-';

  unsigned base = 10;
  if (i < Text.size() && Text[i] == u'$') {
    base = 16;
    ++i;
  }

  // The magnitude is kept unsigned so that the most negative value can be reached.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  std::uint64_t magnitude = 0;
  for (; i < Text.size(); ++i) {
    const int digit = DigitValue(Text[i], base);
    if (digit < 0) break;
    const auto d = static_cast<std::uint64_t>(digit);
    // This tests magnitude * base + d > limit without overflowing. Example: in decimal,
    // 922337203685477580 followed by 8 stops, because (limit − 8) / 10 is 922337203685477579,
    // while a following 7 is still taken.
    if (magnitude > (limit - d) / base) break;
    magnitude = magnitude * base + d;
  }
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // Negating magnitude − 1 and then subtracting 1 maps a magnitude of 2^63 to the most negative
  // int64 without overflow.
  return magnitude == 0 ? 0 : -static_cast<std::int64_t>(magnitude - 1) - 1;
}

std::u16string FormatIntToStr(std::int32_t Dana, std::uint8_t Size, char16_t Znak) {
  std::u16string digits;
  // Widening to 64 bits lets the most negative int32 be negated.
  std::int64_t v = Dana;
  const bool negative = v < 0;
  if (negative) v = -v;
  do {
    digits.push_back(static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v != 0);
  // The sign is added before the padding, so Dana −5 with Size 4 and Znak '0' gives "00-5".
  if (negative) digits.push_back(u'-');
  while (digits.size() < Size) digits.push_back(Znak);
  return std::u16string(digits.rbegin(), digits.rend());
}

}  // namespace trivane
