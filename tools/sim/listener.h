#pragma once

// The listening socket of the simulator and the loopback test used before binding.

#include <cstdint>
#include <string>

#include "sim/socket_io.h"

namespace trivane::sim {

// True when every address the text resolves to is a loopback address (127.0.0.0/8, ::1).
// An address that does not resolve is not loopback.
bool IsLoopbackAddress(const std::string& host);

class Listener {
 public:
  // Binds and listens; false when the address does not resolve or the bind fails.
  bool Open(const std::string& host, std::uint16_t port);
  void Close() { fd_.Reset(); }
  bool IsOpen() const { return fd_.Valid(); }
  // The port actually bound (the ephemeral one when 0 was asked for).
  std::uint16_t Port() const { return port_; }

  // Waits for a connection or a wake-up on `wakeFd`. Returns the accepted socket, or an
  // invalid one after a wake-up or a failure.
  UniqueFd Accept(int wakeFd);

 private:
  UniqueFd fd_;
  std::uint16_t port_ = 0;
};

}  // namespace trivane::sim
