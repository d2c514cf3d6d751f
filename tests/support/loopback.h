#pragma once

// What tests against a simulated controller on loopback share: a started simulator, an engine
// transport with short time-outs, and a port where nothing listens.

#include <memory>

#include "link/comm_task.h"
#include "link/tcp_client.h"
#include "link/utf16.h"
#include "sim/listener.h"
#include "sim/sim_controller.h"

namespace trivane::testing {

inline constexpr char16_t kLoopbackHost[] = u"127.0.0.1";

// Short time-outs keep the silent-controller cases quick; the connection policy is unchanged.
inline TCommTask::TransportFactory QuickTimeouts() {
  return [](std::u16string_view host, std::uint16_t port) {
    return std::make_unique<TcpClient>(Utf16ToUtf8(host), port, 1000, 300);
  };
}

// A loopback port with nothing listening on it: connecting is refused at once. The port is
// bound for a moment through the simulator's listener, which has a layer for each system.
inline std::uint16_t ClosedPort() {
  sim::Listener listener;
  if (!listener.Open("127.0.0.1", 0)) return 0;
  return listener.Port();
}

// A simulator on an ephemeral loopback port, started; null when it could not start.
inline std::unique_ptr<sim::SimController> StartSimulator(sim::SimOptions options = {}) {
  options.port = 0;
  auto controller = std::make_unique<sim::SimController>(std::move(options));
  if (!controller->Start()) return nullptr;
  return controller;
}

}  // namespace trivane::testing
