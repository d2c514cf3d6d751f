#include <cstring>

#include "images/conversions.h"

namespace trivane {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Bytes that cannot stand for themselves in a configuration text: control bytes, which would
// break or blur its lines (CR, LF, TAB ...), the grave accent that quotes texts there, and
// everything outside 7-bit ASCII.
constexpr bool NeedsHexEscape(std::uint8_t b) {
  return b < 0x20 || b == 0x60 || b >= 0x80;
}

constexpr std::size_t EscapedWidth(std::uint8_t b) {
  if (b == 0x5C) return 2;
  return NeedsHexEscape(b) ? 3 : 1;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

std::u16string CharNToString(const std::uint8_t* pFirst, std::int32_t Len) {
  std::u16string result;
  if (pFirst == nullptr || Len <= 0) return result;

  const auto* end =
      static_cast<const std::uint8_t*>(std::memchr(pFirst, 0, static_cast<std::size_t>(Len)));
  const std::size_t count =
      end != nullptr ? static_cast<std::size_t>(end - pFirst) : static_cast<std::size_t>(Len);

  // Sized once up front: this runs for every text field the decoder touches.
  std::size_t width = 0;
  for (std::size_t i = 0; i < count; ++i) width += EscapedWidth(pFirst[i]);
  result.resize(width);

  char16_t* out = result.data();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t b = pFirst[i];
    if (b == 0x5C) {
      *out++ = u'\\';
      *out++ = u'\\';
    } else if (NeedsHexEscape(b)) {
      *out++ = u'\\';
      *out++ = kHexDigits[b >> 4];
      *out++ = kHexDigits[b & 0x0F];
    } else {
      *out++ = static_cast<char16_t>(b);
    }
  }
  return result;
}

void StrToArray(std::u16string_view Input, std::uint8_t* pDest, std::int32_t Len) {
  if (pDest == nullptr || Len <= 0) return;

  std::int32_t i = 0;
  std::size_t pos = 0;
  while (pos < Input.size() && i < Len) {
    const std::size_t left = Input.size() - pos;
    if (Input[pos] != u'\\') {
      pDest[i] = static_cast<std::uint8_t>(Input[pos] & 0xFF);
      pos += 1;
    } else if (left >= 2 && Input[pos + 1] == u'\\') {
      pDest[i] = 0x5C;
      pos += 2;
    } else {
      // One or two hex digits; a malformed escape still consumes its three characters so
      // that the rest of the text stays aligned with what the operator wrote.
      const std::size_t digits = left - 1 < 2 ? left - 1 : 2;
      int value = digits == 0 ? -1 : 0;
      for (std::size_t k = 0; k < digits && value >= 0; ++k) {
        const int d = HexValue(Input[pos + 1 + k]);
        value = d < 0 ? -1 : value * 16 + d;
      }
      pDest[i] = value < 0 ? 0 : static_cast<std::uint8_t>(value);
      pos += 1 + digits;
    }
    ++i;
  }
  if (i < Len) pDest[i] = 0;
}

}  // namespace trivane
