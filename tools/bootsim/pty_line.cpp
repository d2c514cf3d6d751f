/*
 * Serves the simulator's end of a pseudo-terminal. Open creates the master and slave pair, puts
 * the slave in raw mode and works out per-byte times from the baud rate. Fill and ReadByte move
 * host bytes from the master into a queue, each stamped with a paced arrival time. Write holds
 * each answer until its simulated sending would end, then writes it. RequestStop writes to a
 * self-pipe that wakes a blocked poll; the stop then stays set until the next Open.
 */
#include "bootsim/pty_line.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "factory/stm32_protocol.h"

namespace trivane::bootsim {
namespace {

constexpr int kWriteRoomWaitMs = 200;  // a host that stopped reading loses the rest

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void MakeRaw(int fd) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return;
  ::cfmakeraw(&tio);
  (void)::tcsetattr(fd, TCSANOW, &tio);
}

}  // namespace

PtyLine::~PtyLine() {
  Close();
}

bool PtyLine::Open(bool pacing, std::uint32_t baud) {
  // Closing first means a second Open releases the previous pair and pipe.
  Close();
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    Close();
    return false;
  }
  std::array<char, 128> name{};
  if (::ptsname_r(master_, name.data(), name.size()) != 0) {
    Close();
    return false;
  }
  slavePath_ = name.data();
  slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0 || ::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    Close();
    return false;
  }
  // Raw mode stops the line discipline from echoing or translating bytes such as CR and NL, which
  // would change binary data.
  MakeRaw(slave_);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // A zero baud turns pacing off, so the division below never runs with zero. At 9600 baud a bit
  // lasts about 104 µs; a byte time is that times the bits counted per byte.
  pacing_ = pacing && baud > 0;
  if (pacing_) {
    const auto bitTime = std::chrono::duration<double>(1.0 / baud);
    hostByteTime_ = std::chrono::duration_cast<Clock::duration>(bitTime * stm32::kHostBitsPerByte);
    chipByteTime_ = std::chrono::duration_cast<Clock::duration>(bitTime * stm32::kChipBitsPerByte);
  }
  stopped_ = false;
  return true;
}

void PtyLine::Close() {
  CloseFd(slave_);
  CloseFd(master_);
  CloseFd(stopPipe_[0]);
  CloseFd(stopPipe_[1]);
  pending_.clear();
}

void PtyLine::RequestStop() {
  // One byte is enough: Fill never drains the pipe, so it stays readable. A failed write on a full
  // pipe is harmless, because the pipe is then readable already.
  if (stopPipe_[1] >= 0) {
    const char wake = 1;
    (void)!::write(stopPipe_[1], &wake, 1);
  }
}

bool PtyLine::Fill(int timeoutMs) {
  if (stopped_) return false;
  std::array<pollfd, 2> fds{{{master_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}}};
  int ready = 0;
  do {
    ready = ::poll(fds.data(), fds.size(), timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  // The stop is checked before the data, so it wins even when host bytes are also waiting.
  if (fds[1].revents != 0) {
    stopped_ = true;
    return false;
  }
  std::array<std::uint8_t, 4096> chunk{};
  const ssize_t n = ::read(master_, chunk.data(), chunk.size());
  if (n <= 0) {
    // No client on the line: avoid turning a hang-up into a busy loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Returns true, so ReadByte keeps looping and checks its own deadline again.
    return true;
  }
  const auto now = Clock::now();
  for (ssize_t i = 0; i < n; ++i) {
    // Each byte arrives one host byte time h after the later of now and the previous arrival.
    // Three bytes read together at t arrive at t+h, t+2h and t+3h; after an idle gap, counting
    // starts again from now.
    lastArrival_ = (lastArrival_ > now ? lastArrival_ : now) + hostByteTime_;
    pending_.push_back({chunk[static_cast<std::size_t>(i)], lastArrival_});
  }
  bytesFromHost_ += static_cast<std::uint64_t>(n);
  return true;
}

PtyLine::Status PtyLine::ReadByte(std::uint8_t& byte, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  while (pending_.empty()) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return Status::TimedOut;
      wait = static_cast<int>(left);
    }
    if (!Fill(wait)) {
      if (stopped_) return Status::Stopped;
      if (timeoutMs >= 0 && Clock::now() >= deadline) return Status::TimedOut;
    }
  }
  // Queued bytes are still handed out after a stop, because the wait loop and Fill are skipped
  // while pending_ holds any.
  const Pending next = pending_.front();
  pending_.pop_front();
  if (pacing_) std::this_thread::sleep_until(next.Arrival);
  byte = next.Byte;
  return Status::Byte;
}

bool PtyLine::ReadBytes(std::uint8_t* out, std::size_t count, int timeoutMs) {
  // Each byte gets the full timeoutMs, so the call can take up to count times that. On failure the
  // bytes already read stay in out, and a time-out cannot be told from a stop.
  for (std::size_t i = 0; i < count; ++i) {
    if (ReadByte(out[i], timeoutMs) != Status::Byte) return false;
  }
  return true;
}

void PtyLine::Write(const std::uint8_t* data, std::size_t count) {
  if (pacing_) {
    const auto now = Clock::now();
    // txFree_ is when the simulated sender falls idle. The whole answer is written only after all
    // its bytes would have left, and answers sent back to back queue behind each other.
    txFree_ = (txFree_ > now ? txFree_ : now) + chipByteTime_ * static_cast<long>(count);
    std::this_thread::sleep_until(txFree_);
  }
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(master_, data + done, count - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;
    pollfd p{master_, POLLOUT, 0};
    if (::poll(&p, 1, kWriteRoomWaitMs) <= 0) break;
  }
  // Counts only the bytes actually written, not a tail dropped after the wait for room.
  bytesToHost_ += done;
}

}  // namespace trivane::bootsim
