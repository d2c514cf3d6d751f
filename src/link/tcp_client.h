#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "link/host_resolver.h"
#include "link/transport.h"

namespace trivane {

// Blocking TCP client over the system's sockets (POSIX or Winsock 2) with a connect time-out and a
// per-read time-out. The host text is resolved at each connect, and the connect time-out bounds
// resolving and connecting together; nothing here throws. `lookup` replaces the system resolver for
// names (tests); numeric addresses never reach it.
class TcpClient final : public Transport {
 public:
  TcpClient(std::string host, std::uint16_t port, int connectTimeoutMs = kConnectTimeoutMs,
            int readTimeoutMs = kReadTimeoutMs, HostLookup lookup = {});
  ~TcpClient() override;
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  const std::string& Host() const { return host_; }
  std::uint16_t Port() const { return port_; }

  bool Connect() override;
  bool Connected() const override;
  void Disconnect() override;
  bool SendAll(std::span<const std::uint8_t> data) override;
  bool ReadExactly(std::size_t count, std::vector<std::uint8_t>& out) override;
  void Interrupt() override;

 private:
  bool ConnectTo(const SocketAddress& address, int timeoutMs);
  // Waits for `events` on fd; false on time-out, error or Interrupt.
  bool WaitFor(int fd, short events, int timeoutMs) const;

  std::string host_;
  std::uint16_t port_;
  int connectTimeoutMs_;
  int readTimeoutMs_;
  HostResolver resolver_;
  // Changed by the worker only, under fdMutex_, so that Interrupt never shuts down a descriptor
  // that was closed and reused meanwhile. Wide enough for a Winsock SOCKET as well as a POSIX
  // descriptor; -1 is none on both.
  std::intptr_t fd_ = -1;
  std::mutex fdMutex_;
  // Becomes readable on Interrupt and wakes every poll of the worker (POSIX).
  int wakeFd_ = -1;
  std::atomic<bool> interrupted_{false};
};

}  // namespace trivane
