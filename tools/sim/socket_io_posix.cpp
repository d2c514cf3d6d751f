/*
 * Implements the socket helpers with POSIX calls. SendAll and RecvExactly loop until the whole
 * span is moved, retrying when a signal interrupts a call. WakePipe keeps both ends of one
 * non-blocking pipe; a waiting thread watches the read end.
 */
#include "sim/socket_io.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace trivane::sim {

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
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

void ShutdownBoth(int fd) {
  shutdown(fd, SHUT_RDWR);
}

bool SendAll(int fd, std::span<const std::uint8_t> data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

bool RecvExactly(int fd, std::span<std::uint8_t> out) {
  std::size_t got = 0;
  while (got < out.size()) {
    // A return of 0 (peer closed or socket shut down) ends with false, even after a partial read.
    const ssize_t n = recv(fd, out.data() + got, out.size() - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

WakePipe::WakePipe() {
  int fds[2];
  // Non-blocking ends let Drain stop once the pipe is empty and keep Wake from blocking. If pipe2
  // fails, both ends stay invalid and Wake and Drain do nothing.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    read_.Reset(fds[0]);
    write_.Reset(fds[1]);
  }
}

void WakePipe::Wake() {
  if (!write_.Valid()) return;
  const std::uint8_t byte = 1;
  // A full pipe already holds a wake-up, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t n = write(write_.Get(), &byte, 1);
}

void WakePipe::Drain() {
  if (!read_.Valid()) return;
  std::uint8_t buf[64];
  while (read(read_.Get(), buf, sizeof(buf)) > 0) {
  }
}

}  // namespace trivane::sim
