/*
 * Computes a CRC one bit at a time over 32-bit words. Two functions differ in how they build words
 * from bytes: little-endian with the trailing bytes dropped, or big-endian with zero padding. The
 * password hash and the circuit name both take the low byte of each UTF-16 code unit into a fixed,
 * zero-filled buffer.
 */
#include "link/checksum.h"

#include <algorithm>

namespace trivane {

namespace {

constexpr std::uint32_t kCrcPolynomial = 0x04C11DB7;
constexpr std::uint32_t kCrcInit = 0xFFFFFFFF;

std::uint32_t CrcWord(std::uint32_t reg, std::uint32_t word) {
  reg ^= word;
  for (int bit = 0; bit < 32; ++bit) {
    // The register shifts left, MSB first, and is XORed with the polynomial whenever the bit
    // shifted out was set.
    reg = (reg & 0x80000000u) ? (reg << 1) ^ kCrcPolynomial : reg << 1;
  }
  return reg;
}

}  // namespace

std::uint32_t CalcCrcST32_Al4(std::span<const std::uint8_t> data) {
  std::uint32_t reg = kCrcInit;
  // Integer division drops a trailing group of 1 to 3 bytes.
  const std::size_t words = data.size() / 4;
  for (std::size_t i = 0; i < words; ++i) {
    const std::uint8_t* b = &data[4 * i];
    reg = CrcWord(reg, std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) |
                           (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24));
  }
  return reg;
}

std::uint32_t CalcCrc32UnAligned(std::span<const std::uint8_t> data) {
  std::uint32_t reg = kCrcInit;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::uint8_t byte = i + k < data.size() ? data[i + k] : 0;
      // Byte k of a group lands at bits 24 − 8k, so the first byte is the most significant;
      // missing bytes stay zero.
      word |= std::uint32_t{byte} << (24 - 8 * k);
    }
    reg = CrcWord(reg, word);
  }
  return reg;
}

std::uint32_t HashPassCalc(std::u16string_view pass) {
  std::array<std::uint8_t, 16> buf{};
  const std::size_t n = std::min(pass.size(), buf.size());
  // Characters past the 16th are dropped and the high byte of each code unit is lost; an empty
  // password hashes 16 zero bytes.
  for (std::size_t i = 0; i < n; ++i) buf[i] = static_cast<std::uint8_t>(pass[i]);
  return CalcCrcST32_Al4(buf);
}

TCircName CircNameCalc(std::u16string_view circ) {
  TCircName name{};
  const std::size_t n = std::min(circ.size(), name.size());
  // Characters past the 8th are dropped and only the low byte of each code unit is kept.
  for (std::size_t i = 0; i < n; ++i) name[i] = static_cast<std::uint8_t>(circ[i]);
  return name;
}

}  // namespace trivane
