#pragma once

// The two images a controller's flash is assembled from. Buf_STM mirrors the on-chip flash
// window; Buf_DB is the web resource area, a directory of numbered items followed by their
// bytes, which the controller serves its pages, style sheets, graphics and text lists from.

#include <cstddef>
#include <cstdint>

namespace trivane {

// Buf_STM: the byte for flash address A is element A − kFlashBase.
constexpr std::uint32_t kFlashBase = 0x08000000;
constexpr std::uint32_t kFlashLast = 0x080FFFFF;
constexpr std::size_t kBufStmSize = 0x100000;
static_assert(kFlashLast - kFlashBase + 1 == kBufStmSize);

// Buf_DB: 192 directory entries of 8 bytes (start and size, both big-endian), then the items
// back to back from kDbFirstItemStart. The last byte of the area is never used, so an item
// ends at or below kDbItemEndLimit.
constexpr std::size_t kBufDbSize = 0x80000;
constexpr std::size_t kDbEntryCount = 192;
constexpr std::size_t kDbEntryBytes = 8;
constexpr std::uint32_t kDbFirstItemStart = 0x600;
constexpr std::uint32_t kDbItemEndLimit = 0x7FFFF;
static_assert(kDbEntryCount * kDbEntryBytes == kDbFirstItemStart);

// The texts image of the F101 board, which a preparation without update may carry in item 4.
constexpr std::size_t kKvaTextBytes = 32768;

}  // namespace trivane
