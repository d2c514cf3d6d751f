// trivane-cli commands in-process against simulated controllers on loopback: a write with its
// read-back, and one command run on many controllers at once.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "sim/sim_controller.h"

namespace trivane {
namespace {

std::unique_ptr<sim::SimController> Started(const char* realization) {
  sim::SimOptions options;
  options.port = 0;
  options.realization = realization;
  auto controller = std::make_unique<sim::SimController>(options);
  if (!controller->Start()) return nullptr;
  return controller;
}

std::string At(const sim::SimController& controller) {
  return "127.0.0.1:" + std::to_string(controller.Port());
}

int Cli(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  return cli::RunCli(args, out, err);
}

// write-config with its read-back of both images (no backup): the time a bench script waits for
// one controller to be configured and checked.
void BM_WriteConfigVerify(benchmark::State& state) {
  const bool kva = state.range(0) == 0;
  auto controller = Started(kva ? "KVAC" : "KVBC");
  if (!controller) {
    state.SkipWithError("simulator did not start");
    return;
  }
  const std::filesystem::path text =
      std::filesystem::temp_directory_path() / "trivane-bench-write.tvnx";
  std::ofstream(text, std::ios::binary) << "#text\r\n\ttext_00=bench\r\n";
  const std::string edition = kva ? "kva" : "kvb";
  for (auto _ : state) {
    if (Cli({"write-config", text.string(), "--edition", edition, "--no-backup", "-H",
             At(*controller)}) != 0) {
      state.SkipWithError("write-config failed");
    }
  }
  std::filesystem::remove(text);
  state.SetLabel(kva ? "KVA" : "KVB");
}
BENCHMARK(BM_WriteConfigVerify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// version on N controllers at once, one worker each: with the workers in parallel the time
// stays near that of one controller.
void BM_ParallelVersion(benchmark::State& state) {
  std::vector<std::unique_ptr<sim::SimController>> controllers;
  std::vector<std::string> args{"version"};
  for (int k = 0; k < state.range(0); ++k) {
    controllers.push_back(Started("KVBC"));
    if (!controllers.back()) {
      state.SkipWithError("simulator did not start");
      return;
    }
    args.push_back("-H");
    args.push_back(At(*controllers.back()));
  }
  for (auto _ : state) {
    if (Cli(args) != 0) state.SkipWithError("version failed");
  }
}
BENCHMARK(BM_ParallelVersion)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace trivane

BENCHMARK_MAIN();
