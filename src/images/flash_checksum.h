#pragma once

// The checksum the controller's boot code verifies over its firmware: the STM32 CRC unit's
// CRC-32 (polynomial 0x04C11DB7, register starting at 0xFFFFFFFF, no reflection, no final
// inversion) over the 32-bit little-endian words of a range.

#include <cstddef>
#include <cstdint>
#include <span>

namespace trivane {

// 1 to 3 bytes after the last whole word do not count.
std::uint32_t FlashChecksum(std::span<const std::uint8_t> range);

// Zeroes the four bytes at `slot`, computes the checksum over `range` (which may hold the slot,
// which then counts as zero) and stores it little-endian at `slot`. Both are offsets into
// `image`; the caller keeps them inside it.
void StoreFlashChecksum(std::span<std::uint8_t> image, std::size_t rangeStart,
                        std::size_t rangeLength, std::size_t slot);

}  // namespace trivane
