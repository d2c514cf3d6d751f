/*
 * Encodes bytes as padded Base64 three at a time and decodes Base64 back four characters at a
 * time, clearing the output first. The decoder does no validation of its own and relies on its
 * caller to pass strict Base64.
 */
#include "images/line_base64.h"

namespace trivane {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::uint32_t SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 52);
  // Any other character gives 63, which is why the text must be checked before decoding.
  return c == '+' ? 62 : 63;
}

}  // namespace

void EncodeLineBase64(const std::uint8_t* data, std::size_t size, std::string& text) {
  text.clear();
  text.reserve(4 * ((size + 2) / 3));
  for (std::size_t i = 0; i < size; i += 3) {
    const std::size_t n = size - i < 3 ? size - i : 3;
    std::uint32_t group = static_cast<std::uint32_t>(data[i]) << 16;
    if (n > 1) group |= static_cast<std::uint32_t>(data[i + 1]) << 8;
    if (n > 2) group |= data[i + 2];
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += n > 2 ? kAlphabet[group & 63] : '=';
  }
}

void DecodeLineBase64(std::string_view text, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  bytes.reserve(text.size() / 4 * 3);
  // A trailing group of fewer than four characters is ignored.
  for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
    std::uint32_t group = 0;
    std::size_t padding = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      group <<= 6;
      if (text[i + j] == '=') {
        ++padding;
      } else {
        group |= SextetOf(text[i + j]);
      }
    }
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    // One "=" drops the last byte and two drop the last two: "AAE=" builds group 0x000100 and
    // yields bytes 00 01, which encode back to "AAE=".
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
  }
}

}  // namespace trivane
