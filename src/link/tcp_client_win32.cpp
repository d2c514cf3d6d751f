#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>

#include "link/tcp_client.h"
#include "link/winsock_init.h"

namespace trivane {

namespace {

// How long one wait lasts before it looks whether Interrupt was called: Winsock has no
// descriptor to wake a select() with, as the POSIX layer's event descriptor does.
constexpr int kInterruptCheckMs = 50;

SOCKET Native(std::intptr_t handle) {
  return static_cast<SOCKET>(handle);
}

bool SetNonBlocking(SOCKET s, bool on) {
  u_long mode = on ? 1 : 0;
  return ioctlsocket(s, FIONBIO, &mode) == 0;
}

timeval TimevalOf(int timeoutMs) {
  timeval tv{};
  tv.tv_sec = timeoutMs / 1000;
  tv.tv_usec = (timeoutMs % 1000) * 1000;
  return tv;
}

// One select() of at most timeoutMs: 1 when ready, 0 on time-out, -1 on failure. A refused
// connect shows in the exception set, not as a writable socket with an error as on POSIX.
int SelectOnce(SOCKET s, bool forConnect, int timeoutMs) {
  fd_set ready, failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(s, &ready);
  FD_SET(s, &failed);
  timeval tv = TimevalOf(timeoutMs);
  const int r = forConnect ? select(0, nullptr, &ready, &failed, &tv)
                           : select(0, &ready, nullptr, nullptr, &tv);
  if (r <= 0) return r;
  return forConnect && FD_ISSET(s, &failed) ? -1 : 1;
}

// Whole milliseconds left until `deadline`, rounded up so that a last fraction is still waited
// for; 0 once it has passed.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

TcpClient::TcpClient(std::string host, std::uint16_t port, int connectTimeoutMs, int readTimeoutMs,
                     HostLookup lookup)
    : host_(std::move(host)),
      port_(port),
      connectTimeoutMs_(connectTimeoutMs),
      readTimeoutMs_(readTimeoutMs),
      resolver_(std::move(lookup)) {}

TcpClient::~TcpClient() {
  Disconnect();
}

bool TcpClient::WaitFor(int fd, short events, int timeoutMs) const {
  const SOCKET s = Native(fd);
  const bool forConnect = (events & POLLOUT) != 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (interrupted_.load()) return false;
    const int slice = std::min(MillisecondsUntil(deadline), kInterruptCheckMs);
    const int r = SelectOnce(s, forConnect, slice);
    if (r < 0) return false;
    if (r > 0) break;
    if (slice < kInterruptCheckMs) return false;  // the deadline has passed
  }
  if (interrupted_.load()) return false;
  if (!forConnect) return true;
  int error = 0;
  int len = sizeof(error);
  return getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) == 0 &&
         error == 0;
}

void TcpClient::Interrupt() {
  interrupted_.store(true);
  // A send blocked on a full buffer does not wait in WaitFor; shutting the socket down ends it.
  std::lock_guard guard(fdMutex_);
  if (fd_ >= 0) shutdown(Native(fd_), SD_BOTH);
}

bool TcpClient::ConnectTo(const SocketAddress& address, int timeoutMs) {
  // Not inherited by child processes, as SOCK_CLOEXEC does on POSIX.
  const SOCKET s = WSASocketW(address.family, address.socktype, address.protocol, nullptr, 0,
                              WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return false;
  if (!SetNonBlocking(s, true)) {
    closesocket(s);
    return false;
  }
  bool connected =
      connect(s, reinterpret_cast<const sockaddr*>(address.storage.data()), address.length) == 0;
  if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
    connected = WaitFor(static_cast<int>(s), POLLOUT, timeoutMs);
  }
  if (!connected || !SetNonBlocking(s, false)) {
    closesocket(s);
    return false;
  }
  const BOOL one = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof(one));
  std::lock_guard guard(fdMutex_);
  fd_ = static_cast<std::intptr_t>(s);
  // An Interrupt between the connect and this assignment found no socket to shut down.
  if (interrupted_.load()) shutdown(s, SD_BOTH);
  return true;
}

bool TcpClient::Connect() {
  if (fd_ >= 0) return true;
  if (interrupted_.load() || !EnsureWinsock()) return false;
  // One deadline for resolving and for every address tried, as on POSIX.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(connectTimeoutMs_);
  for (const SocketAddress& address : resolver_.Resolve(host_, port_, deadline)) {
    const int leftMs = MillisecondsUntil(deadline);
    if (leftMs == 0) return false;
    if (ConnectTo(address, leftMs)) return true;
  }
  return false;
}

bool TcpClient::Connected() const {
  if (fd_ < 0) return false;
  // Winsock has no MSG_DONTWAIT: a socket with nothing to read is still connected, and one that
  // is readable with nothing to peek at was closed by the peer.
  const SOCKET s = Native(fd_);
  if (SelectOnce(s, false, 0) == 0) return true;
  char probe;
  return recv(s, &probe, 1, MSG_PEEK) > 0;
}

void TcpClient::Disconnect() {
  std::lock_guard guard(fdMutex_);
  if (fd_ < 0) return;
  closesocket(Native(fd_));
  fd_ = -1;
}

bool TcpClient::SendAll(std::span<const std::uint8_t> data) {
  if (fd_ < 0) return false;
  std::size_t sent = 0;
  while (sent < data.size()) {
    const int r = send(Native(fd_), reinterpret_cast<const char*>(data.data() + sent),
                       static_cast<int>(data.size() - sent), 0);
    if (r <= 0) return false;
    sent += static_cast<std::size_t>(r);
  }
  return true;
}

bool TcpClient::ReadExactly(std::size_t count, std::vector<std::uint8_t>& out) {
  if (fd_ < 0) return false;
  const std::size_t start = out.size();
  out.resize(start + count);
  std::size_t got = 0;
  // One deadline for the whole read, so a peer that trickles bytes cannot stretch it.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(readTimeoutMs_);
  while (got < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() < 0 ||
        !WaitFor(static_cast<int>(fd_), POLLIN, static_cast<int>(left.count()))) {
      out.resize(start + got);
      return false;
    }
    const int r = recv(Native(fd_), reinterpret_cast<char*>(out.data() + start + got),
                       static_cast<int>(count - got), 0);
    if (r <= 0) {
      out.resize(start + got);
      return false;
    }
    got += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace trivane
