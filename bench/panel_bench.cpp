// The control panel server under load: requests per second and the 99th-percentile latency of
// a controller path with a few tags, over loopback with keep-alive connections, while the
// traffic thread drives a simulated controller behind the server.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/presets.h"
#include "link/utf16.h"
#include "panel/panel_server.h"
#include "sim/sim_controller.h"
#include "support/http_client.h"
#include "support/test_certificate.h"

namespace trivane {
namespace {

// The count is split by integer division: 2 connections send 10000 requests each and 32 send 625
// each.
constexpr int kRequestsPerRun = 20000;  // shared among the connections
// <m0?>, <d1=h>, <a2=1.5>, <n0?>, <t0?>, as a browser encodes them.
constexpr char kTarget[] =
    "/trivane.cgi?%3Cm0%3F%3E&%3Cd1%3Dh%3E&%3Ca2%3D1.5%3E&%3Cn0%3F%3E&%3Ct0%3F%3E";

void BM_PanelControllerPath(benchmark::State& state) {
  const int connections = static_cast<int>(state.range(0));
  const bool tls = state.range(1) != 0;
  const int perConnection = kRequestsPerRun / connections;
  sim::SimOptions simOptions;
  simOptions.port = 0;
  sim::SimController controller(simOptions);
  if (!controller.Start()) {
    state.SkipWithError("simulator did not start");
    return;
  }
  // The process id in the directory name keeps concurrent runs from sharing a configuration file.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("trivane_panel_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The panel configuration points entry 1 at the simulator's loopback port with the preset
  // password and a kept connection.
  std::ofstream(dir / "Trivane.cnf")
      << "trivane1_host=127.0.0.1\ntrivane1_port=" << controller.Port()
      << "\ntrivane1_pass=" << Utf16ToUtf8(kPresetPassword) << "\ntrivane1_keep=true\n";
  TPanelOptions options;
  options.ConfigFile = dir / "Trivane.cnf";
  options.HtmlDir = dir;
  options.BindAddress = "127.0.0.1";
  options.Port = 0;
  if (tls) {
    // An empty certificate path means the certificate could not be made, and the TLS cases are
    // then skipped.
    const testing::TestCertificate certificate = testing::MakeTestCertificate(dir);
    if (certificate.cert.empty()) {
      state.SkipWithError("openssl could not make a certificate");
      return;
    }
    options.TlsCertificate = certificate.cert;
    options.TlsKey = certificate.key;
  }
  TPanelServer server(options);
  // Port 0 lets the server choose a port; BoundPort is read only after the server has started.
  if (!server.InternalServerEnable()) {
    state.SkipWithError("server did not start");
    return;
  }
  const int port = server.BoundPort();

  std::vector<double> latenciesUs;
  double seconds = 0;
  std::atomic<int> failures{0};
  for (auto _ : state) {
    // Each thread writes only its own vector, so the latencies need no lock and are merged after
    // all threads join.
    std::vector<std::vector<double>> perThread(static_cast<std::size_t>(connections));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < connections; ++t) {
      threads.emplace_back([&, t] {
        testing::HttpClient client("127.0.0.1", static_cast<std::uint16_t>(port), tls);
        auto& mine = perThread[static_cast<std::size_t>(t)];
        mine.reserve(perConnection);
        for (int i = 0; i < perConnection; ++i) {
          const auto before = std::chrono::steady_clock::now();
          const auto res = client.Get(kTarget);
          const auto after = std::chrono::steady_clock::now();
          // Several threads increment the counter, so it is atomic. A failed request still records
          // its latency.
          if (!res || res->status != 200) ++failures;
          mine.push_back(std::chrono::duration<double, std::micro>(after - before).count());
        }
      });
    }
    for (auto& th : threads) th.join();
    // Wall time from the first thread's start to the last join, summed over iterations (there is
    // one, because of Iterations(1)).
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& v : perThread) latenciesUs.insert(latenciesUs.end(), v.begin(), v.end());
  }
  server.InternalServerDisable();
  std::filesystem::remove_all(dir);
  // A failure marks the run, but the counters below are still computed from every request.
  if (failures > 0) state.SkipWithError("some requests failed");
  std::sort(latenciesUs.begin(), latenciesUs.end());
  // Nearest-rank percentile: truncates q × size and clamps it to the last index, so with 20000
  // samples q = 0.99 reads index 19800.
  const auto at = [&](double q) {
    return latenciesUs[std::min(latenciesUs.size() - 1,
                                static_cast<std::size_t>(q * latenciesUs.size()))];
  };
  // All requests from all connections, divided by the measured wall time.
  state.counters["req_per_s"] = static_cast<double>(latenciesUs.size()) / seconds;
  state.counters["p50_ms"] = at(0.50) / 1000.0;
  state.counters["p99_ms"] = at(0.99) / 1000.0;
}
BENCHMARK(BM_PanelControllerPath)
    ->ArgNames({"connections", "tls"})
    ->Args({2, 0})
    ->Args({32, 0})
    ->Args({2, 1})
    ->Args({32, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace trivane

BENCHMARK_MAIN();
