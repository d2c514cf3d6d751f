// Runs the coder's line fuzz target over every line of the sample configurations in its own
// section, over bounded mutations of those lines and over a few pathological lines, so that
// every test run covers what the fuzzer checks.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "config/coder_errors.h"
#include "config/fuzz_mutation.h"
#include "images/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

// A line of a sample with the place of its section in the target's numbering.
struct SampleLine {
  std::uint8_t place;
  std::u16string text;  // without its tab
};

std::vector<SampleLine> SampleLines() {
  constexpr std::u16string_view kHeads[] = {u"#settings", u"#logic", u"#dcircuit",
                                            u"#acircuit", u"#text",  u"#numer"};
  std::vector<SampleLine> lines;
  for (const char* name : {"kva_sample.tvnx", "kvb_sample.tvnx"}) {
    std::ifstream file(std::filesystem::path(TRIVANE_CODER_DATA_DIR) / name, std::ios::binary);
    const Input bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::u16string text = trivane::DecodeTextFile(bytes).Text;
    std::uint8_t place = 0;
    std::size_t from = 0;
    for (std::size_t end = text.find(u"\r\n"); end != std::u16string::npos;
         from = end + 2, end = text.find(u"\r\n", from)) {
      const std::u16string_view line = std::u16string_view(text).substr(from, end - from);
      for (std::uint8_t p = 0; p < std::size(kHeads); ++p) {
        if (line == kHeads[p]) place = p;
      }
      if (line.starts_with(u'\t')) lines.push_back({place, std::u16string(line.substr(1))});
    }
  }
  return lines;
}

// Mode byte, then one byte per character (the samples hold none above U+00FF).
Input ToInput(std::uint8_t mode, std::u16string_view line) {
  Input input{mode};
  for (const char16_t c : line) input.push_back(static_cast<std::uint8_t>(c));
  return input;
}

void RunTarget(const Input& input) {
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

// The target's last coding tells whether the text coded: after a success it is the round
// trip's, which must succeed too.
bool Coded() {
  return trivane::LastInfo() == 0;
}

TEST(CoderLineFuzzReplay, BaseConfigurationsCode) {
  for (const std::uint8_t edition : {0, 1}) {
    RunTarget(Input{static_cast<std::uint8_t>(6 << 1 | edition)});
    EXPECT_TRUE(Coded()) << trivane::LastInfo();
  }
}

// Most sample lines code in the other configuration too; those that do not (a circuit line
// for a circuit the logic does not use is no error, but a second element in a taken macro
// cell is) still end with a result.
TEST(CoderLineFuzzReplay, SampleLinesInTheirSections) {
  const std::vector<SampleLine> lines = SampleLines();
  ASSERT_GT(lines.size(), 40u);
  int coded = 0;
  int runs = 0;
  for (const SampleLine& line : lines) {
    for (const std::uint8_t flags : {0x00, 0x01, 0x11, 0x40, 0x51}) {
      RunTarget(ToInput(static_cast<std::uint8_t>(flags | line.place << 1), line.text));
      coded += Coded() ? 1 : 0;
      ++runs;
    }
  }
  EXPECT_GT(coded, runs / 2);
}

TEST(CoderLineFuzzReplay, BoundedMutationsOfSampleLines) {
  const std::vector<SampleLine> lines = SampleLines();
  std::mt19937 random(20240614);
  constexpr std::string_view tokens[] = {
      "\r\n", "\t",   "\"d", "\"a",  "'",  "`",    "!",          "(",    ")",     "[",     "]",
      "{",    "}",    "<",   ">",    ",",  "NULL", "TXT1",       "VAR0", "BITS0", "BYTE1", "^",
      ";",    "M3F:", "\\",  "\\27", "X4", "OR",   "#logic\r\n", "*8-9", "=",     "d=1"};
  for (int round = 0; round < 1500; ++round) {
    const SampleLine& line = lines[random() % lines.size()];
    const auto mode = static_cast<std::uint8_t>((random() & 0x51) | line.place << 1);
    Input input = ToInput(mode, line.text);
    trivane::fuzzing::Mutate(input, random, tokens, 4, false);
    RunTarget(input);
  }
}

TEST(CoderLineFuzzReplay, LongLinesInEverySection) {
  for (std::uint8_t place = 0; place < 8; ++place) {
    for (const std::uint8_t edition : {0, 1}) {
      Input input = ToInput(static_cast<std::uint8_t>(place << 1 | edition), u"M00:OR8*1-1(");
      input.resize(1u << 18, ',');
      RunTarget(input);
      input.resize(1u << 19, '\'');
      RunTarget(input);
    }
  }
}

}  // namespace
