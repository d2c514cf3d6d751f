#include "factory/serial_port.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace trivane {
namespace {
// The header's names for "no port" and the parity codes are macros of <windows.h> as well.
constexpr TPortHandle kNoPort = INVALID_HANDLE_VALUE;
}  // namespace
}  // namespace trivane

#include <windows.h>

namespace trivane {
namespace {

constexpr DWORD kWriteLimitMs = 1500;

// The rates a line may be set to, in baud: the same on both systems, so that a rate refused here
// is refused there too.
constexpr std::uint32_t kStandardSpeeds[] = {1200,   2400,   4800,   9600,   19200,
                                             38400,  57600,  115200, 230400, 460800,
                                             500000, 576000, 921600, 1000000};

using Clock = std::chrono::steady_clock;

HANDLE Native(TPortHandle port) {
  return reinterpret_cast<HANDLE>(port);
}

DWORD RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

// Read time-outs of one ReadFile: return at once with whatever has arrived, or, with nothing
// there, wait up to waitMs for the first byte (MAXDWORD in both the interval and the multiplier
// asks for exactly that).
bool SetReadWait(HANDLE port, DWORD waitMs) {
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = waitMs == 0 ? 0 : MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = waitMs;
  timeouts.WriteTotalTimeoutMultiplier = 0;
  timeouts.WriteTotalTimeoutConstant = kWriteLimitMs;
  return SetCommTimeouts(port, &timeouts) != 0;
}

}  // namespace

std::filesystem::path ComDevicePath(std::uint8_t nPort) {
  if (nPort == 0) return {};  // COM numbers start at 1
  const std::wstring variable = L"TRIVANE_COM" + std::to_wstring(nPort);
  if (const wchar_t* set = _wgetenv(variable.c_str()); set != nullptr && *set != L'\0') return set;
  return L"\\\\.\\COM" + std::to_wstring(nPort);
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
  if (std::find(std::begin(kStandardSpeeds), std::end(kStandardSpeeds), Speed) ==
          std::end(kStandardSpeeds) ||
      Parity > SPACEPARITY) {
    return false;
  }
  // No sharing: one user at a time, as the port is not shared.
  const HANDLE port = CreateFileW(Device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE) return false;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  // A file or a device that is no serial line has no control block.
  if (!GetCommState(port, &dcb)) {
    CloseHandle(port);
    return false;
  }
  dcb.BaudRate = Speed;
  dcb.ByteSize = 8;
  dcb.Parity = Parity;
  dcb.StopBits = TWOSTOPBITS;
  dcb.fBinary = TRUE;
  dcb.fParity = Parity != NOPARITY;
  dcb.fOutxCtsFlow = Flow;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fDtrControl = DTR ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
  dcb.fRtsControl = Flow ? RTS_CONTROL_HANDSHAKE : (RTS ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;
  // As on POSIX, settings a device refuses do not fail the open; the rate and parity were
  // checked above.
  (void)SetCommState(port, &dcb);
  (void)SetReadWait(port, 0);
  (void)EscapeCommFunction(port, DTR ? SETDTR : CLRDTR);
  if (!Flow) (void)EscapeCommFunction(port, RTS ? SETRTS : CLRRTS);
  (void)PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);
  hPort = reinterpret_cast<TPortHandle>(port);
  return true;
}

void COM_Close(TPortHandle& hPort) {
  if (hPort == kNoPort) return;
  const HANDLE port = Native(hPort);
  (void)EscapeCommFunction(port, CLRDTR);
  (void)EscapeCommFunction(port, CLRRTS);
  (void)PurgeComm(port, PURGE_RXABORT | PURGE_TXABORT | PURGE_RXCLEAR | PURGE_TXCLEAR);
  CloseHandle(port);
  hPort = kNoPort;
}

std::uint32_t COM_GetInCount(TPortHandle hPort) {
  if (hPort == kNoPort) return 0;
  DWORD errors = 0;
  COMSTAT status{};
  if (!ClearCommError(Native(hPort), &errors, &status)) return 0;
  return status.cbInQue;
}

std::uint32_t COM_TxdBuf(TPortHandle hPort, const std::uint8_t* Data, std::uint32_t Size) {
  if (hPort == kNoPort || Data == nullptr) return 0;
  // The write limit is the total time-out set at open, so one call either writes everything
  // or gives up when it has passed.
  DWORD written = 0;
  if (!WriteFile(Native(hPort), Data, Size, &written, nullptr)) {
    DWORD errors = 0;
    (void)ClearCommError(Native(hPort), &errors, nullptr);  // a line error blocks until cleared
  }
  return written;
}

std::uint32_t COM_RxdBuf(TPortHandle hPort, std::uint8_t* Data, std::uint32_t Time,
                         std::uint32_t Size) {
  if (hPort == kNoPort || Data == nullptr) return 0;
  const HANDLE port = Native(hPort);
  const auto deadline = Clock::now() + std::chrono::milliseconds(Time);
  std::uint32_t got = 0;
  while (got < Size) {
    const DWORD waitMs = RemainingMs(deadline);
    if (!SetReadWait(port, waitMs)) break;
    DWORD n = 0;
    if (!ReadFile(port, Data + got, Size - got, &n, nullptr)) {
      DWORD errors = 0;
      if (!ClearCommError(port, &errors, nullptr) || errors == 0) break;  // the line is gone
      continue;  // a parity or framing error was cleared; the bytes after it still count
    }
    got += n;
    if (n == 0 && waitMs == 0) break;
  }
  return got;
}

}  // namespace trivane
