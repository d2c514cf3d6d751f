/*
 * POSIX side of the listener. Names are resolved with getaddrinfo. Open binds the first resolved
 * address that takes a socket, bind and listen. Accept blocks in poll on that socket and a wake
 * descriptor until a client arrives or the caller is woken. IsLoopbackAddress uses the same
 * resolution with port 0.
 */
#include "sim/listener.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>

namespace trivane::sim {

namespace {

struct AddrInfoDeleter {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};
using AddrInfoPtr = std::unique_ptr<addrinfo, AddrInfoDeleter>;

AddrInfoPtr Resolve(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // Any resolution error yields null, which callers treat as a name that does not resolve.
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return nullptr;
  return AddrInfoPtr(found);
}

bool IsLoopback(const sockaddr* sa) {
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
  }
  return false;
}

std::uint16_t BoundPort(int fd) {
  sockaddr_storage ss{};
  socklen_t len = sizeof(ss);
  // 0 stands for an unknown port when the socket's own address cannot be read.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  if (ss.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<const sockaddr_in*>(&ss)->sin_port);
  }
  if (ss.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&ss)->sin6_port);
  }
  return 0;
}

}  // namespace

bool IsLoopbackAddress(const std::string& host) {
  const AddrInfoPtr found = Resolve(host, 0);
  if (!found) return false;
  for (const addrinfo* a = found.get(); a != nullptr; a = a->ai_next) {
    if (!IsLoopback(a->ai_addr)) return false;
  }
  return true;
}

bool Listener::Open(const std::string& host, std::uint16_t port) {
  Close();
  const AddrInfoPtr found = Resolve(host, port);
  if (!found) return false;
  for (const addrinfo* a = found.get(); a != nullptr; a = a->ai_next) {
    // Candidates are tried in resolver order; on each continue the UniqueFd closes the failed
    // socket, and the first address that binds and listens wins.
    UniqueFd fd(socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    if (!fd.Valid()) continue;
    // Lets a restarted simulator take its port back while old connections linger.
    const int one = 1;
    setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (bind(fd.Get(), a->ai_addr, a->ai_addrlen) != 0) continue;
    if (listen(fd.Get(), SOMAXCONN) != 0) continue;
    port_ = BoundPort(fd.Get());
    fd_ = std::move(fd);
    return true;
  }
  return false;
}

UniqueFd Listener::Accept(int wakeFd) {
  pollfd fds[2] = {{fd_.Get(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
  for (;;) {
    const int r = poll(fds, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    // A wake-up takes precedence even when a client is waiting at the same moment; a poll failure
    // other than EINTR also ends the wait.
    if (r <= 0 || (fds[1].revents != 0)) return UniqueFd();
    if (fds[0].revents & (POLLERR | POLLNVAL)) return UniqueFd();
    UniqueFd client(accept4(fd_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client.Valid()) {
      // A connection reset before it was accepted is no reason to stop listening.
      if (errno == ECONNABORTED || errno == EINTR || errno == EAGAIN) continue;
      return UniqueFd();
    }
    const int one = 1;
    // Turns off Nagle batching so each short answer frame leaves at once.
    setsockopt(client.Get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return client;
  }
}

}  // namespace trivane::sim
