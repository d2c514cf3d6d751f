#pragma once

// What the firmware image and resource area tests share: Intel HEX records built with their
// checksums, enciphered images made from them, and a temporary folder for user files
// (support/temp_dir.h).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <algorithm>

#include "images/hex_cipher.h"
#include "images/line_base64.h"
#include "support/temp_dir.h"

namespace trivane::testing {

using Bytes = std::vector<std::uint8_t>;

inline std::string HexByte(std::uint32_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value & 0xFF));
  return text;
}

// A record with a correct checksum.
inline std::string Record(std::uint8_t type, std::uint16_t address, const Bytes& data) {
  std::uint32_t sum =
      static_cast<std::uint32_t>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::string text = ":" + HexByte(static_cast<std::uint32_t>(data.size())) +
                     HexByte(address >> 8) + HexByte(address) + HexByte(type);
  for (std::uint8_t b : data) {
    text += HexByte(b);
    sum += b;
  }
  return text + HexByte(0x100 - (sum & 0xFF));
}

inline std::string DataRecord(std::uint16_t address, const Bytes& data) {
  return Record(0x00, address, data);
}
inline std::string UpperBaseRecord(std::uint16_t upper) {
  return Record(0x04, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
}
inline std::string StartAddressRecord(std::uint32_t address) {
  return Record(0x05, 0,
                {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                 static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)});
}
inline std::string EndRecord() {
  return Record(0x01, 0, {});
}

// Bytes first, first + 1, ... (mod 256).
inline Bytes Counting(std::size_t count, std::uint8_t first) {
  Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
  return bytes;
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The records as an embedded image carries them: one enciphered line per record.
inline std::string Enciphered(const std::vector<std::string>& records) {
  return EncipherHexText(JoinLines(records)).Text;
}

inline Bytes BytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The line Base64 has a known-answer table of its own (line_base64_test.cpp).
inline std::vector<unsigned char> FromBase64(const std::string& text) {
  std::vector<unsigned char> bytes;
  DecodeLineBase64(text, bytes);
  return bytes;
}

inline std::string ToBase64(const std::vector<unsigned char>& bytes) {
  std::string text;
  EncodeLineBase64(bytes.data(), bytes.size(), text);
  return text;
}

// The enciphered line of `record`, whose length is a multiple of 16, with its final block (the
// one carrying the count 0) replaced by the enciphered block `block`. Blocks are enciphered one
// by one under the line's key, so the last block then deciphers to record block `block`, whose
// final character becomes the count.
inline std::string WithLastBlockFrom(std::size_t line, const std::string& record,
                                     std::size_t block) {
  auto bytes = FromBase64(*EncipherHexLine(line, record));
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(16 * block), 16, bytes.end() - 16);
  return ToBase64(bytes);
}

}  // namespace trivane::testing
