#pragma once

// The built-in binary blocks of the F101 board. Placeholders of the real sizes and layouts: the
// 2 KiB block keeps its last 40 bytes erased for the personal data that factory programming
// writes there.

#include <cstdint>
#include <string>
#include <vector>

namespace trivane::resources {

struct TBlock {
  std::string Name;
  std::vector<std::uint8_t> Bytes;
};

// "BOOTLOADER_2_1_4_BIN", "ERRLNK_101_BIN", "ERRNET_101_BIN", "ERRSYS_101_BIN" and
// "PROG_101_BIN".
std::vector<TBlock> Blocks();

}  // namespace trivane::resources
