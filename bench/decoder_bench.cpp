// Decoding the largest KVB configuration: every macro cell holding an element with all its pins
// connected and every parameter set, all circuits named with aliases, every constant, text and
// number used at full width.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "config/decoder.h"
#include "config/records.h"

namespace {

using namespace trivane;

// Printable and escaped bytes alike, never 0.
std::uint8_t TextByte(std::size_t i) {
  // The result stays within 0x20..0xFE and is never 0; for example, i = 0 gives 0x20 and i = 1
  // gives 0x45.
  return static_cast<std::uint8_t>(0x20 + (i * 37) % 0xDF);
}

// Fills every byte of the field, so no field ends early. The seed shifts the pattern, so fields
// that differ in seed differ in content.
template <std::size_t N>
void FillText(std::array<std::uint8_t, N>& field, std::size_t seed) {
  for (std::size_t i = 0; i < N; ++i) field[i] = TextByte(seed + i);
}

struct LargestKVB {
  std::unique_ptr<TTrivaneKVBConfig> config = std::make_unique<TTrivaneKVBConfig>();
  std::unique_ptr<TTrivaneKVBVars> vars = std::make_unique<TTrivaneKVBVars>();

  LargestKVB() {
    TTrivaneKVBConfig& c = *config;
    // Clears the images first, so every slot skipped below (index 0 of the circuit and parameter
    // tables) keeps its cleared value.
    ClearConfigImage(c);
    // Elements with eight inputs and eight outputs and many parameters.
    constexpr std::uint8_t kCodes[] = {24 /* COUNTER_COMP */, 52 /* VAR */, 99 /* ROM_MEMORY */,
                                       41 /* CORR_AMPLIFIER */, 98 /* WEATHER */};
    for (std::size_t m = 0; m < c.Set_Macro.size(); ++m) {
      c.CellType[m] = kCodes[m % std::size(kCodes)];
      TSetting_Macro& macro = c.Set_Macro[m];
      for (std::size_t s = 0; s < 8; ++s) {
        // Gives each cell a 16-wide stride of circuits in 1..253, with the outputs eight after the
        // inputs; cell 0, pin 0 gets input 1 and output 9.
        macro.Inp_Circuit[s] = static_cast<std::uint8_t>(1 + (m * 16 + s) % 253);
        macro.Out_Circuit[s] = static_cast<std::uint8_t>(1 + (m * 16 + 8 + s) % 253);
        // Because s < 8, s % 12 never wraps, so the values are 0x17, 0x27, …, 0x87.
        macro.Inp_Config[s] = static_cast<std::uint8_t>(0x17 + 0x10 * (s % 12));
        macro.Out_Config[s] = 0xD7;
        macro.Inp_Time[s] = static_cast<std::uint8_t>(0x12 + s);
        macro.Out_Time[s] = 0x34;
        macro.Cnf0[s] = static_cast<std::uint8_t>(1 + (m + s) % 254);
        macro.Cnf1[s] = static_cast<std::uint8_t>(1 + (m * 3 + s) % 254);
      }
    }
    // Starts at 1, so Param_Cell[0] keeps its cleared value.
    for (std::size_t j = 1; j < c.Param_Cell.size(); ++j) {
      c.Param_Cell[j] = static_cast<std::int32_t>(j * 12345);
    }
    for (std::size_t k = 0; k < c.Set_Text.size(); ++k) FillText(c.Set_Text[k], k);
    for (std::size_t k = 0; k < c.Set_Numer.size(); ++k) {
      c.Set_Numer[k] = static_cast<std::int32_t>(k * 987654 + 1);
    }
    for (std::size_t i = 1; i < 256; ++i) {
      FillText(c.D_CirName[i], i);
      FillText(c.A_CirName[i], i * 7);
      c.D_CirAlias[i] = static_cast<std::uint8_t>(1 + i % 128);
      c.A_CirAlias[i] = static_cast<std::uint8_t>(1 + i * 3 % 128);
      // Packs i % 3 into the low bits and i % 7 into the high nibble; i = 10 gives 1 | 3 << 4 =
      // 0x31.
      c.D_CirParam[i] = static_cast<std::uint8_t>(i % 3 | (i % 7) << 4);
    }
    for (std::size_t t = 0; t < vars->Var_Text.size(); ++t) FillText(vars->Var_Text[t], t * 11);
    for (std::size_t n = 0; n < vars->Var_Numer.size(); ++n) {
      // Runs from -3000000 upward, so both signs appear.
      vars->Var_Numer[n] = static_cast<std::int32_t>(n * 100003) - 3000000;
    }
  }
};

void BM_DecodeLargestKVB(benchmark::State& state) {
  // The images are built once, so only the decoding is timed.
  const LargestKVB images;
  // Argument 1 decodes with noEmpty set and 0 without it, so both variants are measured.
  const bool noEmpty = state.range(0) != 0;
  std::size_t chars = 0;
  for (auto _ : state) {
    const std::u16string text =
        DecodeKVBTrivane(u"V4.1.0", u'C', *images.config, *images.vars, noEmpty);
    chars = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // Reports the text length from the last decoding.
  state.counters["chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_DecodeLargestKVB)->Arg(1)->Arg(0)->ArgName("NoEmpty")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
