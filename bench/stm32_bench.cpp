// Programming and verifying a 128 KiB image through the serial bootloader, on the simulated chip
// paced at 115200 baud (the host's bytes 8E2, 12 bits; the chip's 8E1, 11 bits). Each run is
// reported against the line floor, the time the bytes it exchanged need on the wire, and
// stm32flash writes and verifies the same image on the same simulated line for comparison.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bootsim/boot_simulator.h"
#include "factory/stm32_bootloader.h"

namespace {

constexpr std::uint32_t kImageBytes = 128 * 1024;
constexpr std::uint32_t kFlashBase = 0x08000000;
constexpr double kLineBaud = 115200.0;
constexpr double kHostBitsPerByte = 12.0;
constexpr double kChipBitsPerByte = 11.0;

std::vector<std::uint8_t> Image() {
  std::vector<std::uint8_t> image(kImageBytes);
  std::mt19937 random(405);
  for (auto& b : image) b = static_cast<std::uint8_t>(random());
  return image;
}

double FloorSeconds(const trivane::bootsim::BootSimTraffic& t) {
  return (static_cast<double>(t.BytesFromHost) * kHostBitsPerByte +
          static_cast<double>(t.BytesToHost) * kChipBitsPerByte) /
         kLineBaud;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_CpuProgram128K(benchmark::State& state) {
  const std::vector<std::uint8_t> image = Image();
  for (auto _ : state) {
    trivane::bootsim::BootSimulator chip;
    if (!chip.Start()) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    auto loader = std::make_unique<trivane::TSTM32BootLoader>();
    loader->LoadBinProgramFromMemory(image.data(), 0, kImageBytes);
    if (!loader->OpenDevice(chip.SlavePath())) {
      state.SkipWithError("cannot open the simulated line");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool done =
        loader->CpuProgram(kFlashBase, kImageBytes, false, 0, 0, nullptr, nullptr, false, false, 0);
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (!done) {
      state.SkipWithError(loader->ErrorInfo().c_str());
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["floor_s"] = FloorSeconds(chip.Traffic());
    state.counters["to_floor"] = seconds / FloorSeconds(chip.Traffic());
  }
}
BENCHMARK(BM_CpuProgram128K)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The same image through stm32flash (write and verify) on a fresh simulated chip.
void BM_Stm32flash128K(benchmark::State& state) {
  if (std::system("command -v stm32flash >/dev/null 2>&1") != 0) {
    state.SkipWithError("stm32flash is not installed");
    return;
  }
  const std::vector<std::uint8_t> image = Image();
  const auto file = std::filesystem::temp_directory_path() / "trivane-bench-image.bin";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  for (auto _ : state) {
    trivane::bootsim::BootSimulator chip;
    if (!chip.Start()) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    const std::string command = "stm32flash -m 8n1 -w " + file.string() + " -v -S 0x08000000 " +
                                chip.SlavePath() + " >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = Seconds(std::chrono::steady_clock::now() - start);
    if (status != 0) {
      state.SkipWithError("stm32flash failed");
      return;
    }
    state.SetIterationTime(seconds);
    state.counters["floor_s"] = FloorSeconds(chip.Traffic());
    state.counters["to_floor"] = seconds / FloorSeconds(chip.Traffic());
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_Stm32flash128K)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
