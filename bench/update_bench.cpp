// A whole KVA firmware update against the simulator on loopback, reported against its floor:
// every page, preparation and finish step of its six transfers is one worker pass, and each
// pass ends with a 10 ms sleep. The restart wait is shortened to 0 (the simulator restarts at
// once), so what is left is the workflow's own overhead: polling, coding, assembly, the backup
// files and the fresh engine after the restart.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "images/embedded_resources.h"
#include "link/presets.h"
#include "link/utf16.h"
#include "sim/sim_controller.h"
#include "workflow/settings_coding.h"
#include "workflow/update_workflows.h"

namespace trivane {
namespace {

constexpr double kPassSleepMs = 10.0;
// Configuration read (32 pages and the preparation), texts read (128), cleared configuration
// (32 and the finish), flash image (2048), configuration restore (33), texts restore (128).
constexpr int kUpdatePasses = 33 + 128 + 33 + 2048 + 33 + 128;
// A command-line loop polls this often.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

void BM_KVAUpdate(benchmark::State& state) {
  sim::SimOptions options;
  options.port = 0;
  options.switchLetter = 'e';
  options.restartMs = 0;
  sim::SimController controller(options);
  if (!controller.Start()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("trivane-update-bench-" + std::to_string(getpid()));
  TFlashImages flash(EmbeddedResources());
  auto images = std::make_unique<TSettingsImages>();
  const std::uint16_t port = controller.Port();
  const auto connection = [port] {
    return TConnection{u"127.0.0.1", port, std::u16string(kPresetPassword), true};
  };
  std::ifstream file(std::string(TRIVANE_CODER_DATA_DIR) + "/kva_sample.tvnx", std::ios::binary);
  const std::u16string sample = Utf8ToUtf16(
      std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
  double totalMs = 0;
  for (auto _ : state) {
    // A configuration to carry across: the clear step leaves the controller empty each time.
    ClearSettingsImages(*images);
    if (!CodeSettings(*images, TEdition::KVA, sample, TCodeMode::Fresh)) {
      state.SkipWithError("sample does not code");
      break;
    }
    controller.SetKVAConfigImage(ImageBytes(images->TrivaneKVAConfig));
    controller.SetKVATextImage(ImageBytes(images->TrivaneKVAText));
    auto engine = std::make_unique<TCommTask>();
    TTrivaneVersion version = controller.Identity();
    const auto start = std::chrono::steady_clock::now();
    TUpdateKVA update(*images, flash, version, true,
                      {.ResList = work / "Res.txt", .BackupFolder = work, .RestartWaitMs = 0});
    update.Flow().SetEngineRenewal([&engine]() -> TCommTask& {
      engine = std::make_unique<TCommTask>();
      return *engine;
    });
    TWorkflowReport report = update.Start(*engine, connection);
    while (!report.Ended()) {
      std::this_thread::sleep_for(kPollInterval);
      report = update.Flow().Poll();
    }
    totalMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (report.What != TWorkflowReport::State::Succeeded) {
      state.SkipWithError("update failed");
      break;
    }
  }
  std::filesystem::remove_all(work);
  const double floorMs = kUpdatePasses * kPassSleepMs;
  state.counters["floor_ms"] = floorMs;
  state.counters["ratio"] = totalMs / static_cast<double>(state.iterations()) / floorMs;
}
BENCHMARK(BM_KVAUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace trivane
BENCHMARK_MAIN();
