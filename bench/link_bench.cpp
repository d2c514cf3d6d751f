// Engine latencies against the simulated controller on loopback.

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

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
  while (controller.RequestCount(0xAA) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.GetTaskStatus(id));
  }
  if (engine.GetTaskStatus(id) != statProgress) state.SkipWithError("worker was not waiting");
  controller.Stop();  // ends the read at once, so the engine winds down quickly
}
BENCHMARK(BM_PollWhileWorkerWaits)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
}  // namespace trivane

BENCHMARK_MAIN();
