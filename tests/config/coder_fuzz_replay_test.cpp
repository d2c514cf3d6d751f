// Runs the fuzz target over the sample configurations, bounded random mutations of them and a
// few pathological texts, so that every test run covers what the fuzzer checks.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "config/fuzz_mutation.h"

// The fuzz target is linked into this test. Its return value is ignored, so a run passes as long
// as the target returns.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

// Each file in the sample directory becomes six seeds: the file's bytes preceded by one mode byte
// taken from {0, 1, 2, 3, 5, 7}.
std::vector<Input> Seeds() {
  std::vector<Input> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(TRIVANE_CODER_DATA_DIR)) {
    std::ifstream file(entry.path(), std::ios::binary);
    Input text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const std::uint8_t mode : {0, 1, 2, 3, 5, 7}) {
      Input seed{mode};
      seed.insert(seed.end(), text.begin(), text.end());
      seeds.push_back(seed);
    }
  }
  return seeds;
}

void RunTarget(const Input& input) {
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

TEST(CoderFuzzReplay, SamplesAndMutationsEndWithAResult) {
  const std::vector<Input> seeds = Seeds();
  ASSERT_FALSE(seeds.empty());
  // A fixed seed makes the 3000 mutations the same on every run, so a failure can be reproduced.
  std::mt19937 random(20240611);
  constexpr std::string_view tokens[] = {
      "\r\n", "\t",    "#logic", "#dcircuit", "#text", "\"d",  "'", "`",    "(",
      ")",    "[",     "]",      "{",         "}",     "<",    ">", "NULL", "TXT1",
      "VAR0", "BITS0", "BYTE1",  "^",         ";",     "M3F:", "\\"};
  for (int round = 0; round < 3000; ++round) {
    Input input = seeds[random() % seeds.size()];
    // Mutations splice in the listed tokens, which are section headings, quotes, brackets and
    // escape characters, so the mutated texts reach the coder's parsing paths.
    trivane::fuzzing::Mutate(input, random, tokens, 8, true);
    RunTarget(input);
  }
}

TEST(CoderFuzzReplay, PathologicalTextsFinishQuickly) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<Input> inputs;
  // The first input is 200000 random bytes after mode byte 1.
  Input junk{1};
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) junk.push_back(static_cast<std::uint8_t>(random()));
  inputs.push_back(junk);
  for (const std::string& head :
       {std::string("#settings\r\n\tnetname="), std::string("#logic\r\n\tM00:D_DISPLAY*1-1"),
        std::string("#logic\r\n\tOR8*1-1("), std::string("#text\r\n\ttext_00=`"),
        std::string("#dcircuit\r\n\tdcirc_01=\""), std::string("#logic\r\n\tM00:BUF*8-1(I '")}) {
    for (const std::uint8_t mode : {0, 1}) {
      Input long_line{mode};
      long_line.insert(long_line.end(), head.begin(), head.end());
      // Pads each head with 'a' to 10u << 20 bytes (10485760), once for each of modes 0 and 1.
      long_line.resize(10u << 20, 'a');
      inputs.push_back(long_line);
    }
  }
  // A 10 MB line of repeated parameters and one of commas.
  Input params{1};
  const std::string param = "TXT00C`a`";
  const std::string prefix = "#logic\r\n\tM00:BUTTON*8-1";
  params.insert(params.end(), prefix.begin(), prefix.end());
  while (params.size() < (10u << 20)) params.insert(params.end(), param.begin(), param.end());
  inputs.push_back(params);
  Input commas{0};
  const std::string open = "#logic\r\n\tOR8*1-1(";
  commas.insert(commas.end(), open.begin(), open.end());
  // 10 MiB of commas inside one pin group, closed by a final ')'.
  commas.resize(10u << 20, ',');
  commas.push_back(')');
  inputs.push_back(commas);

  for (const Input& input : inputs) RunTarget(input);
  // The whole set must finish in under 60 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
