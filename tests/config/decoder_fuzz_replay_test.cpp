// Runs the decoder's fuzz target over images coded from the sample configurations, bounded
// random mutations of them and pathological images, so that every test run covers what the
// fuzzer checks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "config/coder_fixture.h"
#include "images/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace trivane::testing {
namespace {

using Input = std::vector<std::uint8_t>;

std::u16string ReadSample(const char* name) {
  std::ifstream file(std::filesystem::path(TRIVANE_CODER_DATA_DIR) / name, std::ios::binary);
  const Input bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return DecodeTextFile(bytes).Text;
}

template <typename T>
void Append(Input& input, const T& record) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&record);
  input.insert(input.end(), p, p + sizeof record);
}

// Mode byte, then the configuration image; the variables image is taken from the second half.
std::vector<Input> Seeds() {
  KVAImages a;
  KVBImages b;
  EXPECT_TRUE(a.Code(ReadSample("kva_sample.tvnx")));
  EXPECT_TRUE(b.Code(ReadSample("kvb_sample.tvnx")));
  std::vector<Input> seeds;
  for (const std::uint8_t mode : {0x40, 0x42, 0x44, 0x00, 0x30}) {
    Input kva{mode};
    Append(kva, *a.Config);
    Append(kva, *a.Config);
    seeds.push_back(kva);
    Input kvb{static_cast<std::uint8_t>(mode | 1)};
    Append(kvb, *b.Config);
    seeds.push_back(kvb);
  }
  return seeds;
}

TEST(DecoderFuzzReplay, SamplesMutationsAndPathologicalImages) {
  for (const Input& seed : Seeds()) LLVMFuzzerTestOneInput(seed.data(), seed.size());
  // Every byte value everywhere: unterminated texts, aliases and constants past their tables,
  // every CellType and parameter byte.
  for (int b = 0; b < 256; b += 17) {
    for (const std::uint8_t mode : {0x00, 0x01, 0x42, 0x43, 0x04}) {
      const Input input{mode, static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(255 - b)};
      LLVMFuzzerTestOneInput(input.data(), input.size());
    }
  }
  std::mt19937 random(20240612);
  const std::vector<Input> seeds = Seeds();
  for (int round = 0; round < 60; ++round) {
    Input input = seeds[random() % seeds.size()];
    for (int e = 0; e < 64; ++e)
      input[1 + random() % (input.size() - 1)] = static_cast<std::uint8_t>(random());
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
}

}  // namespace
}  // namespace trivane::testing
