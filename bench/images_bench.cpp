// Text field conversions as the configuration coder and decoder run them: one 32-byte field.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "images/conversions.h"

namespace {

// A full-width field with a realistic mix: mostly plain characters, some escaped bytes.
std::array<std::uint8_t, 32> MakeField() {
  std::array<std::uint8_t, 32> field{};
  const char* plain = "Brama wjazdowa - strefa A (1/2)";
  for (std::size_t i = 0; i < field.size(); ++i) field[i] = static_cast<std::uint8_t>(plain[i]);
  field[3] = 0xB9;
  field[10] = 0x5C;
  field[20] = 0x60;
  field[31] = 0xEA;
  return field;
}

void BM_CharNToString32(benchmark::State& state) {
  const auto field = MakeField();
  for (auto _ : state) {
    std::u16string text = trivane::CharNToString(field.data(), 32);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CharNToString32);

void BM_StrToArray32(benchmark::State& state) {
  const auto field = MakeField();
  const std::u16string text = trivane::CharNToString(field.data(), 32);
  std::array<std::uint8_t, 32> out{};
  for (auto _ : state) {
    trivane::StrToArray(text, out.data(), 32);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StrToArray32);

}  // namespace

BENCHMARK_MAIN();
