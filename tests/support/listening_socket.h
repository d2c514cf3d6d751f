#pragma once

// Whether a descriptor is a socket listening on a port, for tests that end a listener behind
// its server's back.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace trivane::testing {

inline bool IsListeningOn(int fd, std::uint16_t port) {
  int accepting = 0;
  socklen_t size = sizeof accepting;
  sockaddr_in address{};
  socklen_t length = sizeof address;
  return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) == 0 && accepting != 0 &&
         getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         ntohs(address.sin_port) == port;
}

}  // namespace trivane::testing
