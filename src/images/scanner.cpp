/*
 * Scans UTF-16 text treated as lines ended by CR LF. GetLine and DelLine read and drop the first
 * line. GetDecNum and GetHexNum share GetNum to parse a bounded run of digits at the head.
 * CheckAndDelChar removes a character when its first occurrence sits where asked. Source is edited
 * only when a call succeeds.
 */
#include <algorithm>
#include <limits>

#include "images/conversions.h"

namespace trivane {
namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

int DigitValue(char16_t c, bool hex) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (!hex) return -1;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool GetNum(std::u16string& Source, std::int32_t& Value, std::uint8_t MaxScan, bool Remove,
            bool BreakIfErr, std::int32_t LimitL, std::int32_t LimitH, bool hex) {
  Value = 0;
  // At most MaxScan characters are examined; an empty Source or a MaxScan of 0 fails at once.
  const std::size_t scan = std::min<std::size_t>(MaxScan, Source.size());
  if (scan == 0) return false;

  const std::int64_t base = hex ? 16 : 10;
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t number = 0;
  std::size_t taken = 0;
  bool overflow = false;
  for (; taken < scan; ++taken) {
    const int digit = DigitValue(Source[taken], hex);
    if (digit < 0) {
      // Without BreakIfErr, every examined character must be a digit. With it, a non-digit ends
      // the number, but only after at least one digit. Example: "12x" with MaxScan 3 fails without
      // BreakIfErr and gives 12 with it (taken 2).
      if (!BreakIfErr || taken == 0) return false;
      break;
    }
    // Keep scanning after an overflow so that a long run still obeys the BreakIfErr rules,
    // but stop accumulating: the number cannot be stored whatever follows.
    if (!overflow) {
      number = number * base + digit;
      // The product is formed in 64 bits and number is at most kMax beforehand, so number * base +
      // digit cannot wrap before this compare.
      overflow = number > kMax;
    }
  }
  if (overflow) return false;

  Value = static_cast<std::int32_t>(number);
  // Value already holds the parsed number when it falls outside LimitL..LimitH. It stays 0 only on
  // the earlier failures.
  if (Value < LimitL || Value > LimitH) return false;
  // Only the digits taken are removed; a character that ended the number stays at the head.
  if (Remove) Source.erase(0, taken);
  return true;
}

}  // namespace

std::u16string GetLine(std::u16string_view Source) {
  // Without a CR LF the whole text is the line, and a lone LF does not end it.
  return std::u16string(Source.substr(0, Source.find(kLineBreak)));
}

void DelLine(std::u16string& Source) {
  const std::size_t at = Source.find(kLineBreak);
  if (at == std::u16string::npos) {
    // The last line, which has no break, empties the text.
    Source.clear();
  } else {
    Source.erase(0, at + kLineBreak.size());
  }
}

bool IsDecNum(char16_t Test) {
  return DigitValue(Test, false) >= 0;
}

bool IsHexNum(char16_t Test) {
  return DigitValue(Test, true) >= 0;
}

bool GetDecNum(std::u16string& Source, std::int32_t& Value, std::uint8_t MaxScan, bool Remove,
               bool BreakIfErr, std::int32_t LimitL, std::int32_t LimitH) {
  return GetNum(Source, Value, MaxScan, Remove, BreakIfErr, LimitL, LimitH, false);
}

bool GetHexNum(std::u16string& Source, std::int32_t& Value, std::uint8_t MaxScan, bool Remove,
               bool BreakIfErr, std::int32_t LimitL, std::int32_t LimitH) {
  return GetNum(Source, Value, MaxScan, Remove, BreakIfErr, LimitL, LimitH, true);
}

bool CheckAndDelChar(std::u16string& Source, char16_t Test, std::int32_t Location) {
  const std::size_t at = Source.find(Test);
  if (at == std::u16string::npos) return false;
  // Location is the 1-based position of the first occurrence, and 0 accepts any position. Only
  // that first occurrence is tested: in "ab,c," with Location 5 the first ',' is at 3, so this
  // fails.
  if (Location != 0 && static_cast<std::int64_t>(at) + 1 != Location) return false;
  Source.erase(at, 1);
  return true;
}

}  // namespace trivane
