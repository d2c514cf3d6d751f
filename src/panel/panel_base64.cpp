/*
 * Decodes strict padded base64 in groups of four characters to three bytes. The whole text is
 * refused on a character outside the alphabet, on misplaced padding or on set padding bits.
 */
#include "panel/panel_base64.h"

#include <cstdint>

namespace trivane {

namespace {

// Maps one alphabet character to its six-bit value; "=" and every other character give -1, so
// padding met where a digit is expected fails the decode.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view Text) {
  if (Text.empty() || Text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // Only the last two characters can count as padding; an "=" anywhere else fails as a digit, and
  // so does "A===" at its second character.
  if (Text.back() == '=') padding = Text[Text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(Text.size() / 4 * 3);
  for (std::size_t at = 0; at < Text.size(); at += 4) {
    const bool last = at + 4 == Text.size();
    const std::size_t digits = last ? 4 - padding : 4;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const int value = i < digits ? Base64Value(Text[at + i]) : 0;
      if (value < 0) return std::nullopt;
      bits = (bits << 6) | static_cast<std::uint32_t>(value);
    }
    // Bits below the last whole byte must be zero: one text per value.
    const std::uint32_t unused = padding == 2 ? 0xFFFF : padding == 1 ? 0xFF : 0;
    // For example "TWE=" gives "Ma", while "TWF=" is refused: F sets a bit below the last whole
    // byte that the single "=" leaves unused.
    if (last && (bits & unused) != 0) return std::nullopt;
    const std::size_t bytes = last ? 3 - padding : 3;
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>(bits >> (16 - 8 * i)));
  }
  return out;
}

}  // namespace trivane
