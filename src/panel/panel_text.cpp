/*
 * Text helpers for the panel. They slice strings, write and read the backslash hex escapes of text
 * values, and parse and format numbers with a decimal separator chosen by the caller rather than
 * the locale. The parsers return nothing, never a partial value, for malformed input.
 */
#include "panel/panel_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace trivane {

namespace {

constexpr char16_t kEscape = u'\\';
// Every character from this code up is escaped, as are control characters, "<", ">" and the
// backslash.
constexpr char16_t kFirstEscapedHigh = 0x20AC;  // the euro sign and everything above it

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

bool NeedsEscape(char16_t c) {
  return c < 0x20 || c == u'<' || c == u'>' || c == kEscape || c >= kFirstEscapedHigh;
}

}  // namespace

// Idx and the result are one-based. With S = "a=b", Key '=' and Idx 1, the search starts at index
// 0, finds '=' at 1 and returns 2. The result is 0 when Key is not found and also when Idx is at
// or past S's size; Idx 0 searches like Idx 1.
std::size_t PosFromIdx(char16_t Key, std::u16string_view S, std::size_t Idx) {
  if (Idx >= S.size()) return 0;
  const std::size_t from = Idx < 1 ? 0 : Idx - 1;
  const std::size_t at = S.find(Key, from);
  return at == std::u16string_view::npos ? 0 : at + 1;
}

// Drops two characters in front and one behind, so "<m0?>" gives "0?"; a string of two characters
// or fewer gives empty.
std::u16string DelFirst2AndLast1(std::u16string_view S) {
  S.remove_prefix(std::min<std::size_t>(2, S.size()));
  if (!S.empty()) S.remove_suffix(1);
  return std::u16string(S);
}

std::u16string CodeStr(std::u16string_view S) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string out;
  out.reserve(S.size());
  for (const char16_t c : S) {
    if (!NeedsEscape(c)) {
      out.push_back(c);
      continue;
    }
    out.push_back(kEscape);
    // At least two digits, more only as far as the code needs.
    int digits = c > 0xFFF ? 4 : c > 0xFF ? 3 : 2;
    for (int d = digits - 1; d >= 0; --d) out.push_back(char16_t(kHex[(c >> (4 * d)) & 0xF]));
  }
  return out;
}

std::u16string DecodeStr(std::u16string_view S) {
  std::u16string out;
  out.reserve(S.size());
  for (std::size_t i = 0; i < S.size();) {
    if (S[i] != kEscape) {
      out.push_back(S[i++]);
      continue;
    }
    // Exactly two hex digits are read after a backslash. A missing or bad digit yields a NUL
    // character, and three positions are skipped either way, so "\G1x" gives NUL then "x".
    const int hi = i + 1 < S.size() ? HexDigit(S[i + 1]) : -1;
    const int lo = i + 2 < S.size() ? HexDigit(S[i + 2]) : -1;
    out.push_back(hi < 0 || lo < 0 ? char16_t{0} : char16_t(hi * 16 + lo));
    i += 3;
  }
  return out;
}

std::optional<std::int32_t> TryStrToInt(std::u16string_view S) {
  std::size_t i = 0;
  while (i < S.size() && S[i] == u' ') ++i;
  bool negative = false;
  if (i < S.size() && (S[i] == u'+' || S[i] == u'-')) negative = S[i++] == u'-';
  // Empty input, or a sign with no digits after it, is refused; spaces are allowed only in front.
  if (i == S.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < S.size(); ++i) {
    if (S[i] < u'0' || S[i] > u'9') return std::nullopt;
    value = value * 10 + (S[i] - u'0');
    // The bound is one past INT32_MAX so that "-2147483648" fits before it is negated. Because
    // each digit is checked, the int64 never overflows, and "2147483648" is refused by the check
    // after negation.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<float> TryStrToFloat(std::u16string_view S, char16_t Separator) {
  while (!S.empty() && S.front() == u' ') S.remove_prefix(1);
  while (!S.empty() && S.back() == u' ') S.remove_suffix(1);
  // One sign at most, in front; a sign further on belongs to the exponent or makes no number.
  // from_chars takes no "+" in front, so the sign is handed to it as "-" or nothing.
  std::string ascii;
  ascii.reserve(S.size());
  if (!S.empty() && (S.front() == u'+' || S.front() == u'-')) {
    if (S.front() == u'-') ascii.push_back('-');
    S.remove_prefix(1);
  }
  // A second sign in front, as in "+-1", makes no number.
  if (S.empty() || S.front() == u'+' || S.front() == u'-') return std::nullopt;
  for (const char16_t c : S) {
    // Only the given separator becomes a point. With ',' as separator "1,5" reads 1.5, while "1.5"
    // is refused because '.' is not an accepted character.
    if (c == Separator) {
      ascii.push_back('.');
    } else if ((c >= u'0' && c <= u'9') || c == u'e' || c == u'E' || c == u'-' || c == u'+') {
      ascii.push_back(static_cast<char>(c));
    } else {
      return std::nullopt;
    }
  }
  float value = 0;
  const char* end = ascii.data() + ascii.size();
  const auto [ptr, ec] = std::from_chars(ascii.data(), end, value, std::chars_format::general);
  // Out of range is refused (from_chars says so), and so is anything that is not finite.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::u16string FloatToStrGeneral(float Value, char16_t Separator) {
  char buffer[48];
  // %.7G gives at most seven significant digits and switches to exponent form for very large or
  // very small magnitudes.
  const int n = std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(Value));
  std::u16string out;
  // The bound on i also covers a snprintf result longer than the buffer.
  for (int i = 0; i < n && i < static_cast<int>(sizeof buffer); ++i) {
    const char c = buffer[i];
    if (c == '.') {
      out.push_back(Separator);
    } else if (c == 'E') {
      // The exponent without a plus sign and without leading zeros: "1E10", "5E-5".
      out.push_back(u'E');
      // "1E+10" becomes "1E10" and "5E-05" becomes "5E-5"; the last exponent digit is always kept.
      int j = i + 1;
      if (buffer[j] == '-') out.push_back(u'-');
      if (buffer[j] == '+' || buffer[j] == '-') ++j;
      while (j < n - 1 && buffer[j] == '0') ++j;
      for (; j < n; ++j) out.push_back(char16_t(buffer[j]));
      break;
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

}  // namespace trivane
