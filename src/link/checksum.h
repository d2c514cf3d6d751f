#pragma once

// The controller's STM32 CRC unit reproduced in software (polynomial 0x04C11DB7, register
// reset to 0xFFFFFFFF, no reflection, no final XOR) and what the protocol derives from it.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace trivane {

// Words are formed little-endian from each group of four bytes; 1 to 3 trailing bytes are
// ignored. Used for the password hash.
std::uint32_t CalcCrcST32_Al4(std::span<const std::uint8_t> data);

// Words are formed big-endian; a trailing group of 1 to 3 bytes is padded with zero bytes in its
// missing low positions. Used for the terminal exchange.
std::uint32_t CalcCrc32UnAligned(std::span<const std::uint8_t> data);

// Hash of the control password sent in every request: the first 16 characters as the low
// bytes of their UTF-16 code units, zero-padded to 16 bytes, through CalcCrcST32_Al4.
std::uint32_t HashPassCalc(std::u16string_view pass);

using TCircName = std::array<std::uint8_t, 8>;

// 8-byte circuit name: the first 8 characters as low bytes, zero-padded, no terminator when full.
TCircName CircNameCalc(std::u16string_view circ);

}  // namespace trivane
