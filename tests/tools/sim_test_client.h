#pragma once

// A bare loopback client for driving the simulator byte by byte, with short time-outs so a
// missing answer costs milliseconds, not the engine's five seconds.

#include <cstdint>
#include <span>
#include <vector>

#include "sim/socket_io.h"

namespace trivane::sim::testing {

class RawClient {
 public:
  explicit RawClient(std::uint16_t port);

  bool Connected() const { return fd_.Valid(); }
  bool Send(std::span<const std::uint8_t> bytes);
  // Whatever arrives within `timeoutMs`, up to `count` bytes (fewer when the time runs out or
  // the peer closes).
  std::vector<std::uint8_t> Read(std::size_t count, int timeoutMs = 2000);
  // A header and the payload it announces.
  std::vector<std::uint8_t> ReadFrame(int timeoutMs = 2000);
  // Send a request and read the answer frame.
  std::vector<std::uint8_t> Exchange(std::span<const std::uint8_t> request, int timeoutMs = 2000);
  // Everything that arrives before `quietMs` pass without data.
  std::vector<std::uint8_t> ReadUntilQuiet(int quietMs);
  // True when the peer closes the connection within `timeoutMs` (data before the close is
  // discarded).
  bool WaitClosed(int timeoutMs = 2000);

 private:
  UniqueFd fd_;
};

}  // namespace trivane::sim::testing
