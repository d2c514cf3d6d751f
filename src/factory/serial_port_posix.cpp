#include "factory/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "factory/serial_line_settings.h"

namespace trivane {
namespace {

constexpr int kWriteLimitMs = 1500;

using Clock = std::chrono::steady_clock;

// Modem lines: a pseudo-terminal has none and refuses with ENOTTY or EINVAL, which is harmless.
void SetModemLine(TPortHandle fd, int line, bool on) {
  int bits = line;
  (void)::ioctl(static_cast<int>(fd), on ? TIOCMBIS : TIOCMBIC, &bits);
}

int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::filesystem::path ComDevicePath(std::uint8_t nPort) {
  if (nPort == 0) return {};  // COM numbers start at 1
  const std::string variable = "TRIVANE_COM" + std::to_string(nPort);
  if (const char* set = std::getenv(variable.c_str()); set != nullptr && *set != '\0') return set;
  return "/dev/ttyUSB" + std::to_string(nPort - 1);
}

bool COM_Open(TPortHandle& hPort, std::uint8_t nPort, std::uint32_t Speed, bool DTR, bool RTS,
              bool Flow, std::uint8_t Parity) {
  COM_Close(hPort);
  const std::filesystem::path device = ComDevicePath(nPort);
  if (device.empty()) return false;
  return COM_OpenDevice(hPort, device, Speed, DTR, RTS, Flow, Parity);
}

bool COM_OpenDevice(TPortHandle& hPort, const std::filesystem::path& Device, std::uint32_t Speed,
                    bool DTR, bool RTS, bool Flow, std::uint8_t Parity) {
  COM_Close(hPort);
  // A rate or parity the line cannot be set to would garble every byte without any sign, so
  // such a request fails the open instead of leaving the driver's previous settings in force.
  termios checked{};
  if (!LineSettings(termios{}, Speed, Parity, Flow, checked)) return false;

  const int fd = ::open(Device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  if (!::isatty(fd)) {
    ::close(fd);
    return false;
  }
  (void)::ioctl(fd, TIOCEXCL);  // one user at a time, as the port is not shared

  termios current{};
  termios settings{};
  if (::tcgetattr(fd, &current) == 0 && LineSettings(current, Speed, Parity, Flow, settings)) {
    (void)::tcsetattr(fd, TCSANOW, &settings);  // a pty ignores parity; never read it back
  }
  SetModemLine(fd, TIOCM_DTR, DTR);
  SetModemLine(fd, TIOCM_RTS, RTS);
  hPort = fd;
  return true;
}

void COM_Close(TPortHandle& hPort) {
  if (hPort == INVALID_HANDLE_VALUE) return;
  SetModemLine(hPort, TIOCM_DTR | TIOCM_RTS, false);
  (void)::tcflush(static_cast<int>(hPort), TCIOFLUSH);
  (void)::ioctl(static_cast<int>(hPort), TIOCNXCL);
  ::close(static_cast<int>(hPort));
  hPort = INVALID_HANDLE_VALUE;
}

std::uint32_t COM_GetInCount(TPortHandle hPort) {
  if (hPort == INVALID_HANDLE_VALUE) return 0;
  int waiting = 0;
  if (::ioctl(static_cast<int>(hPort), FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return static_cast<std::uint32_t>(waiting);
}

std::uint32_t COM_TxdBuf(TPortHandle hPort, const std::uint8_t* Data, std::uint32_t Size) {
  if (hPort == INVALID_HANDLE_VALUE || Data == nullptr) return 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kWriteLimitMs);
  std::uint32_t written = 0;
  while (written < Size) {
    const ssize_t n = ::write(static_cast<int>(hPort), Data + written, Size - written);
    if (n > 0) {
      written += static_cast<std::uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    const int left = RemainingMs(deadline);
    if (left == 0) break;
    pollfd p{static_cast<int>(hPort), POLLOUT, 0};
    const int ready = ::poll(&p, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
  }
  return written;
}

std::uint32_t COM_RxdBuf(TPortHandle hPort, std::uint8_t* Data, std::uint32_t Time,
                         std::uint32_t Size) {
  if (hPort == INVALID_HANDLE_VALUE || Data == nullptr) return 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(Time);
  std::uint32_t got = 0;
  while (got < Size) {
    const ssize_t n = ::read(static_cast<int>(hPort), Data + got, Size - got);
    if (n > 0) {
      got += static_cast<std::uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // A raw line without a minimum count answers an empty queue with 0, not EAGAIN; any other
    // error means the line is gone and waiting longer would only spin.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    const int left = RemainingMs(deadline);
    if (left == 0) break;
    pollfd p{static_cast<int>(hPort), POLLIN, 0};
    const int ready = ::poll(&p, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if ((p.revents & POLLIN) == 0) break;  // hang-up or error without data
  }
  return got;
}

}  // namespace trivane
