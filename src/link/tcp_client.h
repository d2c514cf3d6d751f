#pragma once

#include <string>

struct addrinfo;

#include "link/transport.h"

namespace trivane {

// Blocking TCP client over POSIX sockets with a connect time-out and a per-read time-out.
// The host text is resolved at each connect; nothing here throws.
class TcpClient final : public Transport {
 public:
  TcpClient(std::string host, std::uint16_t port, int connectTimeoutMs = kConnectTimeoutMs,
            int readTimeoutMs = kReadTimeoutMs);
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

 private:
  bool ConnectTo(const ::addrinfo& address);

  std::string host_;
  std::uint16_t port_;
  int connectTimeoutMs_;
  int readTimeoutMs_;
  int fd_ = -1;
};

}  // namespace trivane
