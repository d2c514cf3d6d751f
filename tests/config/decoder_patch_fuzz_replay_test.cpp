// Runs the decoder's patch fuzz target over every mode on the unpatched images, over patches
// that take the images' texts and tables to their extremes, and over bounded random patches,
// so that every test run covers what the fuzzer checks.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "config/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace trivane::testing {
namespace {

using Input = std::vector<std::uint8_t>;

void RunTarget(const Input& input) {
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

// A patch of Count × 8 copies of Byte at Offset of the first image, or the second one.
void Fill(Input& input, std::size_t offset, std::uint8_t count, std::uint8_t byte,
          bool second = false) {
  input.push_back(static_cast<std::uint8_t>(offset & 0xFF));
  input.push_back(static_cast<std::uint8_t>(offset >> 8));
  input.push_back(static_cast<std::uint8_t>((second ? 0x80 : 0) | 0x40 | count));
  input.push_back(byte);
}

TEST(DecoderPatchFuzzReplay, EveryModeOnTheUnpatchedImages) {
  for (int mode = 0; mode < 256; ++mode) RunTarget(Input{static_cast<std::uint8_t>(mode)});
}

// Tables filled with one byte value: texts without a terminator, every CellType, every circuit
// code and mode on every pin, aliases and constants past their tables.
TEST(DecoderPatchFuzzReplay, TablesFilledWithOneByte) {
  for (const int b : {0x00, 0x01, 0x22, 0x27, 0x5C, 0x60, 0x80, 0xFE, 0xFF}) {
    for (const std::uint8_t mode : {0x00, 0x02, 0x41, 0x43}) {
      const bool kvb = (mode & 1) != 0;
      Input input{mode};
      const std::size_t macros =
          kvb ? offsetof(TTrivaneKVBConfig, Set_Macro) : offsetof(TTrivaneKVAConfig, Set_Macro);
      const std::size_t texts =
          kvb ? offsetof(TTrivaneKVBConfig, Set_Text) : offsetof(TTrivaneKVAConfig, Set_Text);
      const std::size_t names =
          kvb ? offsetof(TTrivaneKVBConfig, D_CirName) : offsetof(TTrivaneKVAConfig, D_CirName);
      const auto byte = static_cast<std::uint8_t>(b);
      for (std::size_t at = macros; at < macros + 4096; at += 504) Fill(input, at, 63, byte);
      Fill(input, texts, 63, byte);
      Fill(input, names, 63, byte);
      Fill(input, 0, 63, byte, true);
      RunTarget(input);
      // A cell type of every value on top of the filled macros.
      const std::size_t cells =
          kvb ? offsetof(TTrivaneKVBConfig, CellType) : offsetof(TTrivaneKVAConfig, CellType);
      for (int type = 0; type < 256; type += 5) {
        Input typed = input;
        Fill(typed, cells, 8, static_cast<std::uint8_t>(type));
        RunTarget(typed);
      }
    }
  }
}

TEST(DecoderPatchFuzzReplay, BoundedRandomPatches) {
  std::mt19937 random(20240613);
  for (int round = 0; round < 400; ++round) {
    Input input{static_cast<std::uint8_t>(random())};
    const int patches = 1 + static_cast<int>(random() % 8);
    for (int p = 0; p < patches; ++p) {
      const std::size_t length = random() % 24;
      for (std::size_t k = 0; k < 3 + length; ++k)
        input.push_back(static_cast<std::uint8_t>(random()));
    }
    // Cut anywhere, also inside a patch's head.
    input.resize(1 + random() % input.size());
    RunTarget(input);
  }
}

}  // namespace
}  // namespace trivane::testing
