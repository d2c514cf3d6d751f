#include <winsock2.h>

#include "link/winsock_init.h"

namespace trivane {

bool EnsureWinsock() {
  // Never paired with WSACleanup: sockets of detached lookup threads may outlive main().
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

}  // namespace trivane
