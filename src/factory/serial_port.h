#pragma once

// The serial line to a microcontroller's bootloader: five functions that open, configure, read,
// write and close a port, on POSIX termios or the Win32 communications API. A port is a file
// descriptor or a Win32 handle held by the caller; INVALID_HANDLE_VALUE means none is open, and
// every function accepts it and then does nothing. Nothing here throws or prints: an unusable port
// shows as a false result from COM_Open or as short counts from the transfers.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace trivane {

// Wide enough for a Win32 handle; -1 is none for both kinds, as it is Win32's own invalid value.
using TPortHandle = std::intptr_t;
inline constexpr TPortHandle INVALID_HANDLE_VALUE = -1;

// Flag names of the port's control block, with their bit values; kept for callers and messages
// that name them.
inline constexpr std::uint32_t fBinary = 0x1;
inline constexpr std::uint32_t fParity = 0x2;
inline constexpr std::uint32_t fOutxCtsFlow = 0x4;
inline constexpr std::uint32_t fOutxDsrFlow = 0x8;
inline constexpr std::uint32_t fDtrEnable = 0x10;
inline constexpr std::uint32_t fDtrFlow = 0x20;
inline constexpr std::uint32_t fDsrSensivity = 0x40;
inline constexpr std::uint32_t fTxContinueOnXoff = 0x80;
inline constexpr std::uint32_t fOutX = 0x100;
inline constexpr std::uint32_t fInX = 0x200;
inline constexpr std::uint32_t fErrorChar = 0x400;
inline constexpr std::uint32_t fNull = 0x800;
inline constexpr std::uint32_t fRtsEnable = 0x1000;
inline constexpr std::uint32_t fRtsFlow = 0x2000;
inline constexpr std::uint32_t fRtsToggle = 0x3000;
inline constexpr std::uint32_t fAbortOnError = 0x4000;

// Parity codes of COM_Open, the values the Win32 control block takes.
inline constexpr std::uint8_t NOPARITY = 0;
inline constexpr std::uint8_t ODDPARITY = 1;
inline constexpr std::uint8_t EVENPARITY = 2;
inline constexpr std::uint8_t MARKPARITY = 3;
inline constexpr std::uint8_t SPACEPARITY = 4;

// The device that port number nPort (1 = COM1) stands for: the path in the environment
// variable TRIVANE_COM<nPort> when it is set and not empty, else /dev/ttyUSB(nPort - 1) on
// POSIX and \\.\COM<nPort> on Windows (the form that reaches COM10 and above too); empty for
// port 0, which names no device.
std::filesystem::path ComDevicePath(std::uint8_t nPort);

// Closes hPort when it is open, then opens port nPort at Speed baud, 8 data bits, Parity, two
// stop bits, DTR and RTS as asked, CTS flow control when Flow; writes give up after 1500 ms.
// True when the device was opened (settings a device refuses, as a pseudo-terminal refuses
// parity and modem lines, do not fail it). A Speed without a standard rate (1200 to 1000000
// baud) or a Parity code above 4 fails the open before the device is touched: the line would
// otherwise keep some earlier setting and garble every byte without a sign.
bool COM_Open(TPortHandle& hPort, std::uint8_t nPort, std::uint32_t Speed, bool DTR, bool RTS,
              bool Flow, std::uint8_t Parity);
// The same on a device path, for "-D /dev/..." and tests.
bool COM_OpenDevice(TPortHandle& hPort, const std::filesystem::path& Device, std::uint32_t Speed,
                    bool DTR, bool RTS, bool Flow, std::uint8_t Parity);

// Drops DTR and RTS, discards both queues and closes; hPort becomes invalid in every case.
void COM_Close(TPortHandle& hPort);

// Bytes waiting in the receive queue; 0 for the invalid handle.
std::uint32_t COM_GetInCount(TPortHandle hPort);

// Writes Size bytes; the count written (short when the 1500 ms write limit passes).
std::uint32_t COM_TxdBuf(TPortHandle hPort, const std::uint8_t* Data, std::uint32_t Size);

// Reads until Size bytes have arrived or Time ms have passed since the call (Time 0 takes what
// is already waiting); returns as soon as Size bytes are there and waits without spinning.
std::uint32_t COM_RxdBuf(TPortHandle hPort, std::uint8_t* Data, std::uint32_t Time,
                         std::uint32_t Size);

}  // namespace trivane
