#pragma once

// Small RAII and blocking-I/O helpers over the system's sockets (POSIX, or Winsock 2, whose
// socket handles fit in an int as every kernel handle does), shared by the listener and the
// connection threads. Nothing here throws.

#include <cstddef>
#include <cstdint>
#include <span>

namespace trivane::sim {

// Owns a file descriptor and closes it exactly once.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Ends both directions of a connected socket, which wakes a thread blocked reading it; the
// socket stays open until its UniqueFd closes it.
void ShutdownBoth(int fd);

// Sends every byte; false when the peer is gone. Never raises SIGPIPE.
bool SendAll(int fd, std::span<const std::uint8_t> data);

// Fills `out` completely; false when the peer closes or the socket is shut down first.
bool RecvExactly(int fd, std::span<std::uint8_t> out);

// Wakes a thread waiting on ReadFd() for readability; used to stop the accept loop. A pipe on
// POSIX, a loopback datagram socket sending to itself on Windows.
class WakePipe {
 public:
  WakePipe();
  bool Valid() const { return read_.Valid() && write_.Valid(); }
  int ReadFd() const { return read_.Get(); }
  void Wake();
  // Empties the pipe, so the next wait blocks until the next Wake.
  void Drain();

 private:
  UniqueFd read_;
  UniqueFd write_;
};

}  // namespace trivane::sim
