// Engine latencies against the simulated controller on loopback.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "link/comm_task.h"
#include "link/presets.h"
#include "sim/sim_controller.h"

namespace trivane {
namespace {

sim::SimOptions LoopbackOptions() {
  sim::SimOptions options;
  options.port = 0;
  return options;
}

// Queue a short command and poll without pause until its final status arrives: the time a
// window waits for a set-variable to take effect. The worker sleeps 10 ms between passes, so
// about one pass is expected.
void BM_ShortCommandRoundTrip(benchmark::State& state) {
  sim::SimController controller(LoopbackOptions());
  if (!controller.Start()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  TCommTask engine;
  const std::u16string host = u"127.0.0.1";
  for (auto _ : state) {
    const auto id = engine.AddTaskSterVar(host, controller.Port(), kPresetPassword, 1, 42, true);
    TStatus s;
    do {
      s = engine.GetTaskStatus(id);
    } while (!IsFinalStatus(s));
    if (s != STATRESOK) state.SkipWithError("task failed");
  }
}
BENCHMARK(BM_ShortCommandRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

// Poll a task whose worker is blocked waiting for an answer that never comes: the poller must
// not wait for the network, since the lock is not held during I/O.
void BM_PollWhileWorkerWaits(benchmark::State& state) {
  sim::SimController controller(LoopbackOptions());
  controller.SetFault(0xAA, sim::FaultMode::NoAnswer);
  if (!controller.Start()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  TCommTask engine;
  const auto id = engine.AddTaskVersion(u"127.0.0.1", controller.Port(), kPresetPassword, true);
  while (controller.RequestCount(0xAA) == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.GetTaskStatus(id));
  }
  if (engine.GetTaskStatus(id) != statProgress) state.SkipWithError("worker was not waiting");
  controller.Stop();  // ends the read at once, so the engine winds down quickly
}
BENCHMARK(BM_PollWhileWorkerWaits)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Whole transfers, reported with their floor: every page (and the preparation or finish step)
// is one worker pass, and each pass ends with a 10 ms sleep.
constexpr double kPassSleepMs = 10.0;

template <class Queue>
void RunTransfer(benchmark::State& state, int steps, int controllers, Queue queue) {
  std::vector<std::unique_ptr<sim::SimController>> sims;
  for (int i = 0; i < controllers; ++i) {
    sims.push_back(std::make_unique<sim::SimController>(LoopbackOptions()));
    if (!sims.back()->Start()) {
      state.SkipWithError("simulator did not start");
      return;
    }
  }
  TCommTask engine;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::vector<std::int32_t> ids;
    for (auto& s : sims) ids.push_back(queue(engine, s->Port()));
    for (auto id : ids) {
      TStatus status;
      do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        status = engine.GetTaskStatus(id);
      } while (!IsFinalStatus(status));
      if (status != STATRESOK) state.SkipWithError("transfer failed");
    }
  }
  const double floorMs = steps * kPassSleepMs;
  const double perRunMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floorMs;
  state.counters["ratio"] = perRunMs / floorMs;
}

void BM_KVASettingsRead(benchmark::State& state) {
  RunTransfer(state, 33, static_cast<int>(state.range(0)), [](TCommTask& e, std::uint16_t port) {
    return e.AddTaskConfKVASettRead(u"127.0.0.1", port, kPresetPassword, true);
  });
}
BENCHMARK(BM_KVASettingsRead)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_KVBSettingsRead(benchmark::State& state) {
  RunTransfer(state, 256, static_cast<int>(state.range(0)), [](TCommTask& e, std::uint16_t port) {
    return e.AddTaskConfKVBSettRead(u"127.0.0.1", port, kPresetPassword, true);
  });
}
BENCHMARK(BM_KVBSettingsRead)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

void BM_FlashWrite(benchmark::State& state) {
  static const std::vector<std::uint8_t> image(kFlashImageSize, 0x5A);
  RunTransfer(state, 2048, 1, [](TCommTask& e, std::uint16_t port) {
    return e.AddTaskFlashSave(
        u"127.0.0.1", port, kPresetPassword,
        std::span<const std::uint8_t, kFlashImageSize>(image.data(), image.size()), true);
  });
}
BENCHMARK(BM_FlashWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace trivane

BENCHMARK_MAIN();
