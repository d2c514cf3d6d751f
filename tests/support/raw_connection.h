#pragma once

// A TCP connection that sends exactly the bytes it is given, for tests that play a hostile or
// broken client: from any loopback address, with no HTTP of its own.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace trivane::testing {

class RawConnection {
 public:
  RawConnection() = default;
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  RawConnection(RawConnection&& other) noexcept
      : fd_(other.fd_), closed_(other.closed_), seen_(std::move(other.seen_)) {
    other.fd_ = -1;
  }
  ~RawConnection() { Close(); }

  // Connects from `from` to `to`:port; false when it cannot.
  bool Open(std::uint16_t port, const char* from = "127.0.0.2", const char* to = "127.0.0.1") {
    Close();
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return false;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    inet_pton(AF_INET, to, &remote.sin_addr);
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A send into a full window gives up instead of blocking the test.
    const timeval sendTimeout{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    return connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
  }

  // False once the peer has closed, reset, or stopped reading for a second.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // What arrives within `limit`, stopping early when the peer closes or `until` has arrived.
  std::string Read(std::chrono::milliseconds limit, std::string_view until = {}) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (until.empty() || seen_.find(until) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[8192];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      seen_.append(buffer, static_cast<std::size_t>(n));
    }
    return seen_;
  }

  // True when the peer closes (or resets) the connection within `limit`.
  bool ClosedWithin(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!closed_ && std::chrono::steady_clock::now() < deadline) {
      Read(std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now()));
    }
    return closed_;
  }

  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    closed_ = false;
    seen_.clear();
  }

 private:
  int fd_ = -1;
  bool closed_ = false;
  std::string seen_;
};

}  // namespace trivane::testing
