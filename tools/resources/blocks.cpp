#include "resources/blocks.h"

#include <algorithm>
#include <string_view>

namespace trivane::resources {

namespace {

constexpr std::uint8_t kErased = 0xFF;

// The 2048-byte block at 0x0801D800: code from its start, its version text, then erased flash
// up to the end, where the last 40 bytes take the personal data (MAC address, subtype,
// language, realization, serial number).
constexpr std::size_t kBlockBytes = 2048;
constexpr std::size_t kBlockCodeBytes = 1536;
constexpr std::size_t kBlockVersionAt = kBlockCodeBytes;
constexpr std::string_view kBlockVersion = "2.1.4";
constexpr std::size_t kPersonalBytes = 40;
static_assert(kBlockVersionAt + kBlockVersion.size() <= kBlockBytes - kPersonalBytes);

// The F101 board's three error logs start empty: erased flash.
constexpr std::size_t kErrorLogBytes = 256;
// Its logic program area starts empty too.
constexpr std::size_t kProgramBytes = 1024;

std::vector<std::uint8_t> BootBlock() {
  std::vector<std::uint8_t> bytes(kBlockBytes, kErased);
  // xorshift32 from a fixed seed: the same "code" on every run.
  std::uint32_t state = 0x214;
  for (std::size_t i = 0; i < kBlockCodeBytes; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = static_cast<std::uint8_t>(state >> 24);
  }
  std::fill_n(bytes.begin() + kBlockVersionAt, 16, std::uint8_t{0});
  std::copy(kBlockVersion.begin(), kBlockVersion.end(), bytes.begin() + kBlockVersionAt);
  return bytes;
}

}  // namespace

std::vector<TBlock> Blocks() {
  const std::vector<std::uint8_t> errorLog(kErrorLogBytes, kErased);
  return {
      {"BOOTLOADER_2_1_4_BIN", BootBlock()},
      {"ERRLNK_101_BIN", errorLog},
      {"ERRNET_101_BIN", errorLog},
      {"ERRSYS_101_BIN", errorLog},
      {"PROG_101_BIN", std::vector<std::uint8_t>(kProgramBytes, kErased)},
  };
}

}  // namespace trivane::resources
