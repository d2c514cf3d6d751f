#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <set>

#include "link/winsock_init.h"
#include "sim/socket_io.h"

namespace trivane::sim {

namespace {

// How long a read waits before it looks whether its socket was shut down meanwhile.
constexpr long kShutdownCheckMs = 50;

SOCKET Native(int fd) {
  return static_cast<SOCKET>(fd);
}

// Sockets shut down and not yet closed. Unlike POSIX, Winsock does not end a recv that another
// thread is blocked in when the socket is shut down, so reads wait in short slices and look here.
std::mutex shutLock;
std::set<int> shutSockets;

bool WasShutDown(int fd) {
  std::lock_guard guard(shutLock);
  return shutSockets.count(fd) != 0;
}

// Waits until fd is readable; false once it was shut down.
bool WaitReadable(int fd) {
  for (;;) {
    if (WasShutDown(fd)) return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Native(fd), &readable);
    timeval slice{0, kShutdownCheckMs * 1000};
    const int ready = select(0, &readable, nullptr, nullptr, &slice);
    if (ready > 0) return !WasShutDown(fd);
    if (ready < 0) return false;
  }
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) {
    {
      std::lock_guard guard(shutLock);
      shutSockets.erase(fd_);  // the handle value may be given to a new socket from now on
    }
    closesocket(Native(fd_));
  }
  fd_ = fd;
}

void ShutdownBoth(int fd) {
  {
    std::lock_guard guard(shutLock);
    shutSockets.insert(fd);
  }
  shutdown(Native(fd), SD_BOTH);
}

bool SendAll(int fd, std::span<const std::uint8_t> data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const int n = send(Native(fd), reinterpret_cast<const char*>(data.data() + sent),
                       static_cast<int>(data.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool RecvExactly(int fd, std::span<std::uint8_t> out) {
  std::size_t got = 0;
  while (got < out.size()) {
    if (!WaitReadable(fd)) return false;
    const int n = recv(Native(fd), reinterpret_cast<char*>(out.data() + got),
                       static_cast<int>(out.size() - got), 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

WakePipe::WakePipe() {
  if (!EnsureWinsock()) return;
  // Windows has no pipe that select() can wait on: the reading end is a datagram socket bound
  // to loopback, the writing end one connected to it.
  auto datagramSocket = [] {
    return UniqueFd(static_cast<int>(
        WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT)));
  };
  UniqueFd reader = datagramSocket();
  UniqueFd writer = datagramSocket();
  if (!reader.Valid() || !writer.Valid()) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  u_long nonBlocking = 1;
  const SOCKET r = Native(reader.Get());
  const SOCKET w = Native(writer.Get());
  if (bind(r, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(r, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      connect(w, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ioctlsocket(r, FIONBIO, &nonBlocking) != 0 || ioctlsocket(w, FIONBIO, &nonBlocking) != 0) {
    return;
  }
  read_ = std::move(reader);
  write_ = std::move(writer);
}

void WakePipe::Wake() {
  if (!write_.Valid()) return;
  const char byte = 1;
  // A full queue already holds a wake-up, so a failed send loses nothing.
  send(Native(write_.Get()), &byte, 1, 0);
}

void WakePipe::Drain() {
  if (!read_.Valid()) return;
  char buf[64];
  while (recv(Native(read_.Get()), buf, sizeof buf, 0) > 0) {
  }
}

}  // namespace trivane::sim
