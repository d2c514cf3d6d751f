/*
 * Turns a requested baud rate, parity code and flow flag into a termios structure without touching
 * any device. LineSettings maps the rate and parity through the two lookup helpers, rejects either
 * when unknown, and otherwise builds a raw-mode copy of the caller's settings for the caller to
 * apply.
 */
#include "factory/serial_line_settings.h"

#include "factory/serial_port.h"

namespace trivane {
namespace {

// Parity bits of c_cflag for a parity code; false for a code outside 0-4.
bool ParityFlags(std::uint8_t parity, tcflag_t& flags) {
  switch (parity) {
    case NOPARITY:
      flags = 0;
      return true;
    case ODDPARITY:
      flags = PARENB | PARODD;
      return true;
    case EVENPARITY:
      flags = PARENB;
      return true;
    case MARKPARITY:
      flags = PARENB | PARODD | CMSPAR;
      return true;
    case SPACEPARITY:
      flags = PARENB | CMSPAR;
      return true;
    default:
      return false;
  }
}

// The termios constant for a baud rate; B0 for rates the driver has no constant for.
speed_t SpeedConstant(std::uint32_t speed) {
  switch (speed) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    case 230400:
      return B230400;
    case 460800:
      return B460800;
    case 500000:
      return B500000;
    case 576000:
      return B576000;
    case 921600:
      return B921600;
    case 1000000:
      return B1000000;
    default:
      return B0;
  }
}

}  // namespace

bool LineSettings(const termios& current, std::uint32_t speed, std::uint8_t parity, bool flow,
                  termios& settings) {
  const speed_t rate = SpeedConstant(speed);
  tcflag_t parityFlags = 0;
  // Both lookups run before anything is copied, so a failure leaves settings as it was: 14400 baud
  // maps to B0, and parity 5 falls to the default branch.
  if (rate == B0 || !ParityFlags(parity, parityFlags)) return false;
  termios tio = current;
  ::cfmakeraw(&tio);
  // The size, parity, stop-bit and hardware-flow bits are all cleared first, so only what this
  // request asks for is set again.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD | parityFlags;
  if (flow) tio.c_cflag |= CRTSCTS;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  // A VMIN and VTIME of 0 make read return at once with what is queued, or with 0 when nothing is.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, rate) != 0 || ::cfsetospeed(&tio, rate) != 0) return false;
  settings = tio;
  return true;
}

}  // namespace trivane
