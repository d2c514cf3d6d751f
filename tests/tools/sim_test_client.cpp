/*
 * Connects a TCP socket to the loopback address at the given port and lets a test send raw bytes
 * and read them back under deadlines. Read calls RecvSome repeatedly until it has the requested
 * count or hits a time-out, a close or an error, and it returns whatever arrived. ReadFrame uses
 * Read twice, first for the header and then for the payload length that the header announces.
 * Exchange is Send followed by ReadFrame. If the connect fails, fd_ stays invalid, Connected()
 * reports false, and every later call is given that invalid descriptor.
 */
#include "tools/sim_test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "link/frame.h"

namespace trivane::sim::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because a negative time-out makes poll wait forever; after the deadline, poll only
// checks once.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

constexpr ssize_t kTimedOut = -1;
constexpr ssize_t kBroken = -2;  // reset or another socket error: the connection is gone

// One recv after waiting for data: bytes read, 0 when the peer closed, kTimedOut or kBroken.
ssize_t RecvSome(int fd, std::uint8_t* out, std::size_t size, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int r;
  // A poll interrupted by a signal is retried, and each retry waits the whole time-out again.
  do {
    r = poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return kTimedOut;
  if (r < 0) return kBroken;
  // poll reported the socket readable; recv returns 0 when the peer has closed.
  const ssize_t n = recv(fd, out, size, 0);
  return n < 0 ? kBroken : n;
}

}  // namespace

RawClient::RawClient(std::uint16_t port) {
  UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // fd_ is set only after a successful connect; otherwise it stays invalid and Connected() is
  // false.
  if (fd.Valid() && connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
    fd_ = std::move(fd);
  }
}

bool RawClient::Send(std::span<const std::uint8_t> bytes) {
  return SendAll(fd_.Get(), bytes);
}

std::vector<std::uint8_t> RawClient::Read(std::size_t count, int timeoutMs) {
  std::vector<std::uint8_t> out(count);
  std::size_t got = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got < count) {
    const ssize_t n = RecvSome(fd_.Get(), out.data() + got, count - got, RemainingMs(deadline));
    // A time-out, a close and an error all end the loop; the bytes gathered so far are returned.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

std::vector<std::uint8_t> RawClient::ReadFrame(int timeoutMs) {
  std::vector<std::uint8_t> frame = Read(kFrameHeaderSize, timeoutMs);
  if (frame.size() < kFrameHeaderSize) return frame;
  // Each of the two Reads gets the full timeoutMs, so reading one frame can take up to twice that.
  const std::size_t n = FrameLength(frame);
  const std::vector<std::uint8_t> payload = Read(n, timeoutMs);
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

std::vector<std::uint8_t> RawClient::Exchange(std::span<const std::uint8_t> request,
                                              int timeoutMs) {
  if (!Send(request)) return {};
  return ReadFrame(timeoutMs);
}

std::vector<std::uint8_t> RawClient::ReadUntilQuiet(int quietMs) {
  std::vector<std::uint8_t> out;
  std::uint8_t buf[4096];
  for (;;) {
    const ssize_t n = RecvSome(fd_.Get(), buf, sizeof(buf), quietMs);
    if (n <= 0) return out;
    out.insert(out.end(), buf, buf + n);
  }
}

bool RawClient::WaitClosed(int timeoutMs) {
  std::uint8_t buf[4096];
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const ssize_t n = RecvSome(fd_.Get(), buf, sizeof(buf), RemainingMs(deadline));
    // A close and a reset both count as closed; any data that arrives is discarded and the wait
    // goes on.
    if (n == 0 || n == kBroken) return true;
    if (n == kTimedOut) return false;
  }
}

}  // namespace trivane::sim::testing
