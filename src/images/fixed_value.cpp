#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "images/conversions.h"
#include "images/process_settings.h"

namespace trivane {
namespace {

constexpr std::uint32_t FracOf(TFracValue kind) {
  switch (kind) {
    case fvTime:
      return 100;
    case fvAnalog:
      return 10000;
    default:
      return 1;
  }
}

char16_t Digit(std::uint32_t d) {
  return static_cast<char16_t>(u'0' + d);
}

std::u16string StampToStr(std::int32_t value) {
  // The magnitude, computed unsigned so that INT32_MIN has one.
  std::uint32_t v =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const std::uint32_t hours = v / 3600;
  v %= 3600;
  std::u16string result;
  if (hours >= 100) {
    // Beyond two hour digits the hour count is written in full rather than as
    // characters past '9', so the text stays readable and is refused when read back.
    result = IntToFloatStr(static_cast<std::int32_t>(hours), fvDirect, u'.', false);
  } else {
    result = {Digit(hours / 10), Digit(hours % 10)};
  }
  result += {u':', Digit(v / 600), Digit(v / 60 % 10), u':', Digit(v % 60 / 10), Digit(v % 10)};
  return result;
}

bool StrToStamp(std::u16string_view input, std::int32_t& value) {
  if (input.size() != 8 || input[2] != u':' || input[5] != u':') return false;
  // Position, highest digit allowed and weight in seconds of each digit.
  struct Place {
    std::size_t at;
    char16_t max;
    std::int32_t weight;
  };
  static constexpr Place kPlaces[] = {{0, u'2', 36000}, {1, u'9', 3600}, {3, u'5', 600},
                                      {4, u'9', 60},    {6, u'5', 10},   {7, u'9', 1}};
  for (const Place& p : kPlaces) {
    const char16_t c = input[p.at];
    if (c < u'0' || c > p.max) return false;
    value += (c - u'0') * p.weight;
  }
  return true;
}

// Accepts [sign] digits [separator digits] [e|E [sign] digits] with at least one mantissa
// digit, and writes it in the form std::from_chars reads. Blanks and thousands separators are
// refused: a stray character in a number is more likely a typing error than formatting.
bool NormaliseNumber(std::u16string_view in, char16_t sep, std::string& out, bool& negative) {
  std::size_t i = 0;
  negative = false;
  if (i < in.size() && (in[i] == u'+' || in[i] == u'-')) negative = in[i++] == u'-';
  out.clear();
  out.reserve(in.size());
  std::size_t mantissaDigits = 0;
  bool seenSep = false;
  for (; i < in.size(); ++i) {
    const char16_t c = in[i];
    if (c >= u'0' && c <= u'9') {
      out.push_back(static_cast<char>(c));
      ++mantissaDigits;
    } else if (c == sep && !seenSep) {
      out.push_back('.');
      seenSep = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return false;
  if (i == in.size()) return true;

  if (in[i] != u'e' && in[i] != u'E') return false;
  out.push_back('e');
  ++i;
  if (i < in.size() && (in[i] == u'+' || in[i] == u'-')) out.push_back(static_cast<char>(in[i++]));
  const std::size_t exponentStart = i;
  for (; i < in.size() && in[i] >= u'0' && in[i] <= u'9'; ++i)
    out.push_back(static_cast<char>(in[i]));
  return i == in.size() && i > exponentStart;
}

// The value as the nearest single-precision number, as the controller holds it. Magnitudes
// below the single range become 0 or subnormal; magnitudes above it are refused.
bool ToSingle(const std::string& text, bool negative, float& result) {
  const char* first = text.data();
  const char* last = first + text.size();
  float f = 0.0f;
  const auto [end, ec] = std::from_chars(first, last, f, std::chars_format::general);
  if (end != last) return false;
  if (ec == std::errc::result_out_of_range) {
    double d = 0.0;
    const auto [dEnd, dEc] = std::from_chars(first, last, d, std::chars_format::general);
    if (dEnd != last || dEc != std::errc() || d > std::numeric_limits<float>::max()) return false;
    f = static_cast<float>(d);
  } else if (ec != std::errc()) {
    return false;
  }
  result = negative ? -f : f;
  return true;
}

constexpr std::size_t FracPlaces(std::uint32_t frac) {
  return frac == 10000 ? 4 : frac == 100 ? 2 : 0;
}

// The scaled value of a plain decimal (as NormaliseNumber writes it) whose fraction fits the
// scale, computed without rounding; nullopt for any other form. Single precision cannot carry
// every 32-bit value, and a constant, time or number read back from an image must code to the
// very value it came from. Magnitudes past the 32-bit range saturate just beyond it.
std::optional<std::int64_t> ExactScaled(std::string_view ascii, bool negative, std::uint32_t frac) {
  if (ascii.find('e') != std::string_view::npos) return std::nullopt;
  const std::size_t dot = ascii.find('.');
  const std::string_view whole = ascii.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : ascii.substr(dot + 1);
  const std::size_t places = FracPlaces(frac);
  if (fraction.size() > places) {
    if (fraction.substr(places).find_first_not_of('0') != std::string_view::npos) {
      return std::nullopt;
    }
    fraction = fraction.substr(0, places);
  }
  constexpr std::int64_t kBeyond = std::int64_t{1} << 32;
  std::int64_t value = 0;
  for (const char c : whole) value = std::min(value * 10 + (c - '0'), kBeyond);
  value *= frac;
  std::int64_t part = 0;
  for (std::size_t i = 0; i < places; ++i) {
    part = part * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  }
  value += part;
  return negative ? -value : value;
}

// Nearest integer with ties to even, independent of the current floating-point rounding mode.
long double RoundHalfEven(long double x) {
  const long double lower = std::floor(x);
  const long double diff = x - lower;
  if (diff < 0.5L) return lower;
  if (diff > 0.5L) return lower + 1.0L;
  return std::fmod(lower, 2.0L) == 0.0L ? lower : lower + 1.0L;
}

}  // namespace

std::u16string IntToFloatStr(std::int32_t Value, TFracValue FracValue, char16_t Sep,
                             bool Show_Plus) {
  if (FracValue == fvStamp) return StampToStr(Value);
  if (Value == 0) return u"0";

  const std::uint32_t frac = FracOf(FracValue);
  std::u16string result;
  result.reserve(13);
  std::uint32_t rest =
      Value < 0 ? 0u - static_cast<std::uint32_t>(Value) : static_cast<std::uint32_t>(Value);
  if (Value < 0) {
    result.push_back(u'-');
  } else if (Show_Plus) {
    result.push_back(u'+');
  }

  bool sepWritten = false;
  std::uint32_t p = 1000000000;
  if (rest < frac) {
    result.push_back(u'0');
    result.push_back(Sep);
    sepWritten = true;
    p = frac;
  }
  bool leading = true;
  for (; p >= 1; p /= 10) {
    if (p < frac && rest == 0) break;
    const std::uint32_t digit = rest / p;
    rest -= digit * p;
    if (digit != 0 || p < frac) leading = false;
    if (!leading) result.push_back(Digit(digit));
    if (p == frac && rest != 0 && !sepWritten) {
      result.push_back(Sep);
      sepWritten = true;
    }
  }
  return result;
}

bool StrFloatToInt(std::u16string_view Input, TFracValue FracValue, std::int32_t& Value) {
  Value = 0;
  if (FracValue == fvStamp) return StrToStamp(Input, Value);
  if (FracValue != fvDirect && FracValue != fvTime && FracValue != fvAnalog) return false;

  // "." is always accepted alongside the locale's separator, since configuration files carry
  // "." whatever the locale of the machine that wrote them.
  const char16_t sep = FormatSettings().DecimalSeparator;
  std::u16string text(Input);
  if (sep != u'.') {
    const std::size_t dot = text.find(u'.');
    if (dot != std::u16string::npos) text[dot] = sep;
  }

  std::string ascii;
  bool negative = false;
  if (!NormaliseNumber(text, sep, ascii, negative)) return false;
  if (const std::optional<std::int64_t> exact = ExactScaled(ascii, negative, FracOf(FracValue))) {
    if (*exact < std::numeric_limits<std::int32_t>::min() ||
        *exact > std::numeric_limits<std::int32_t>::max()) {
      return false;
    }
    Value = static_cast<std::int32_t>(*exact);
    return true;
  }
  float single = 0.0f;
  if (!ToSingle(ascii, negative, single)) return false;

  // A single times a scale of at most 10000 is exact in extended precision, so the only
  // rounding is the final one.
  const long double scaled = RoundHalfEven(static_cast<long double>(FracOf(FracValue)) * single);
  if (scaled < std::numeric_limits<std::int32_t>::min() ||
      scaled > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  Value = static_cast<std::int32_t>(scaled);
  return true;
}

}  // namespace trivane
