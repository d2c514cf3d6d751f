#pragma once

// Intel HEX text as a linker's object copy writes it for a flash image.

#include <cstdint>
#include <span>
#include <string>

namespace trivane::firmware {

// Data records of up to 16 bytes that never cross a 64 KiB boundary, an extended linear
// address (04) record before the first and at every boundary crossed, then the start address
// (05) record with `entry` and the end (01) record; every line ended by CR LF.
std::string IntelHexText(std::uint32_t start, std::span<const std::uint8_t> bytes,
                         std::uint32_t entry);

}  // namespace trivane::firmware
