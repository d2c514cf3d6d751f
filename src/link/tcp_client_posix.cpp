#include "link/tcp_client.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace trivane {

namespace {

bool SetNonBlocking(int fd, bool on) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  return fcntl(fd, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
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
      resolver_(std::move(lookup)),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TcpClient::~TcpClient() {
  Disconnect();
  if (wakeFd_ >= 0) close(wakeFd_);
}

bool TcpClient::WaitFor(int fd, short events, int timeoutMs) const {
  pollfd p[2] = {{fd, events, 0}, {wakeFd_, POLLIN, 0}};
  const nfds_t count = wakeFd_ >= 0 ? 2 : 1;
  for (;;) {
    if (interrupted_.load()) return false;
    const int r = poll(p, count, timeoutMs);
    if (r > 0) return p[1].revents == 0 && !interrupted_.load();
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

void TcpClient::Interrupt() {
  interrupted_.store(true);
  if (wakeFd_ >= 0) {
    const std::uint64_t one = 1;
    (void)!write(wakeFd_, &one, sizeof one);
  }
  // A send blocked on a full buffer does not poll; shutting the socket down wakes it too.
  std::lock_guard guard(fdMutex_);
  if (fd_ >= 0) shutdown(static_cast<int>(fd_), SHUT_RDWR);
}

bool TcpClient::ConnectTo(const SocketAddress& address, int timeoutMs) {
  const int fd = socket(address.family, address.socktype | SOCK_CLOEXEC, address.protocol);
  if (fd < 0) return false;
  if (!SetNonBlocking(fd, true)) {
    close(fd);
    return false;
  }
  int rc = connect(fd, reinterpret_cast<const sockaddr*>(address.storage.data()),
                   static_cast<socklen_t>(address.length));
  if (rc != 0 && errno == EINPROGRESS && WaitFor(fd, POLLOUT, timeoutMs)) {
    int error = 0;
    socklen_t len = sizeof(error);
    rc = (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) ? 0 : -1;
  } else if (rc != 0) {
    rc = -1;
  }
  if (rc != 0 || !SetNonBlocking(fd, false)) {
    close(fd);
    return false;
  }
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  std::lock_guard guard(fdMutex_);
  fd_ = fd;
  // An Interrupt between the connect and this assignment found no socket to shut down.
  if (interrupted_.load()) shutdown(static_cast<int>(fd_), SHUT_RDWR);
  return true;
}

bool TcpClient::Connect() {
  if (fd_ >= 0) return true;
  if (interrupted_.load()) return false;
  // One deadline for resolving and for every address tried, so that a task (and a window that
  // is closed meanwhile) never waits on a connect longer than the connect time-out.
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
  // A peer that has closed shows as readable with nothing to read; pending answer bytes
  // (which are never discarded) still count as connected.
  std::uint8_t probe;
  const ssize_t r = recv(static_cast<int>(fd_), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
  if (r > 0) return true;
  if (r == 0) return false;
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

void TcpClient::Disconnect() {
  std::lock_guard guard(fdMutex_);
  if (fd_ < 0) return;
  close(static_cast<int>(fd_));
  fd_ = -1;
}

bool TcpClient::SendAll(std::span<const std::uint8_t> data) {
  if (fd_ < 0) return false;
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t r =
        send(static_cast<int>(fd_), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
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
    const ssize_t r = recv(static_cast<int>(fd_), out.data() + start + got, count - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      out.resize(start + got);
      return false;
    }
    got += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace trivane
