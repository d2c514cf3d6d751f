/*
 * Drives an STM32-style serial bootloader: it opens the line at 115200 baud with even parity,
 * synchronises, learns the command codes with Get, and then reads, writes, erases, jumps and
 * changes protection. Each exchange is a command byte with its complement, then optional address
 * and data frames, each confirmed by one ACK byte read through Receive. lSynchronized and lGet
 * gate every command through Ready, and ClosePort, Go and the protection commands clear
 * synchronisation. bCommandBuf is shared scratch space for requests and counted answers.
 */
#include "factory/stm32_bootloader.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "factory/stm32_protocol.h"
#include "link/frame.h"

namespace trivane {
namespace {

constexpr std::uint8_t kCommandGet = stm32::Code(stm32::Command::Get);
constexpr std::uint8_t kEraseCommand = stm32::Code(stm32::Command::Erase);
constexpr std::uint8_t kExtendedEraseCommand = stm32::Code(stm32::Command::ExtendedErase);
constexpr std::uint32_t kBaudRate = 115200;
constexpr std::uint32_t kGetMinAnswer = 15;   // bytes: ACK, N, version, 11 codes, ACK
constexpr std::uint32_t kGetIdMinAnswer = 5;  // bytes: ACK, N, two ID bytes, ACK
constexpr std::uint16_t kMaxLegacyErasePages = 256;
// Keeps the extended page list within kCommandBufSize: two count bytes, two bytes per page and one
// checksum byte, so 2 + 2 * Count + 1 never exceeds the buffer.
constexpr std::uint16_t kMaxExtendedErasePages = (kCommandBufSize - 3) / 2;

// Checksum of the bootloader frames: a running XOR of the bytes, 0 when Size is 0.
std::uint8_t Xor(const std::uint8_t* Data, std::uint32_t Size) {
  std::uint8_t x = 0;
  for (std::uint32_t i = 0; i < Size; ++i) x ^= Data[i];
  return x;
}

}  // namespace

TSTM32BootLoader::TSTM32BootLoader() : bProgramBuf(new std::uint8_t[cMaxBufSize]()) {}

TSTM32BootLoader::~TSTM32BootLoader() {
  ClosePort();
}

void TSTM32BootLoader::Info(std::uint8_t Progress, const std::string& Text) {
  if (FOnSTM32Info) FOnSTM32Info(Progress, Text);
}

// Records Text as the last error and reports it, returning false so callers can end with return
// Fail(...).
bool TSTM32BootLoader::Fail(std::uint8_t Progress, const std::string& Text) {
  FsErrorInfo = Text;
  Info(Progress, Text);
  return false;
}

bool TSTM32BootLoader::OpenPort(std::uint8_t bCom) {
  ClosePort();
  if (COM_Open(hSerialPort, bCom, kBaudRate, false, false, false, EVENPARITY)) return true;
  return Fail(0, "Błąd: port szeregowy COM" + std::to_string(bCom) + ": jest niedostępny.");
}

bool TSTM32BootLoader::OpenDevice(const std::filesystem::path& Device) {
  ClosePort();
  if (COM_OpenDevice(hSerialPort, Device, kBaudRate, false, false, false, EVENPARITY)) return true;
  return Fail(0, "Błąd: port szeregowy " + Device.string() + ": jest niedostępny.");
}

// Both flags drop with the port, so Ready refuses commands until a new open and SynchronizeDevice.
void TSTM32BootLoader::ClosePort() {
  COM_Close(hSerialPort);
  lSynchronized = false;
  lGet = false;
}

// Commands that need Get also need a finished DeviceGet and a nonzero code; a code of 0 counts as
// not offered.
bool TSTM32BootLoader::Ready(bool NeedGet, std::uint8_t Code) const {
  if (hSerialPort == INVALID_HANDLE_VALUE || !lSynchronized) return false;
  return !NeedGet || (lGet && Code != 0);
}

std::uint32_t TSTM32BootLoader::Receive(std::uint8_t* Data, std::uint32_t TimeMs,
                                        std::uint32_t Size) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(TimeMs);
  std::uint32_t got = 0;
  // At least one look, as a wait of 0 ms takes what is already there.
  do {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Each wait is clamped to at most kCancelPollMs, so Cancelled is checked between slices. The
    // do-while makes at least one call even when TimeMs is 0.
    const auto slice =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(left, 0, std::int64_t{kCancelPollMs}));
    got += COM_RxdBuf(hSerialPort, Data + got, slice, Size - got);
  } while (got < Size && !Cancelled() && Clock::now() < deadline);
  return got;
}

bool TSTM32BootLoader::WaitAck(std::uint32_t TimeMs) {
  std::uint8_t answer = 0;
  return Receive(&answer, TimeMs, 1) == 1 && answer == BOOT_ACK;
}

bool TSTM32BootLoader::SendFrame(const std::uint8_t* Data, std::uint32_t Size,
                                 std::uint32_t TimeMs) {
  if (COM_TxdBuf(hSerialPort, Data, Size) != Size) return false;
  return WaitAck(TimeMs);
}

bool TSTM32BootLoader::SendCommand(std::uint8_t Code, std::uint32_t TimeMs) {
  // A command is its code followed by the code's complement; 0x11 goes out as 0x11 0xEE.
  const std::uint8_t frame[2] = {Code, static_cast<std::uint8_t>(Code ^ 0xFF)};
  return SendFrame(frame, 2, TimeMs);
}

bool TSTM32BootLoader::SendAddress(std::uint32_t Addr) {
  std::uint8_t frame[5];
  PutU32BE(frame, Addr);
  frame[4] = Xor(frame, 4);
  return SendFrame(frame, 5, TIME_OUT);
}

void TSTM32BootLoader::DeviceClear() {
  if (hSerialPort == INVALID_HANDLE_VALUE) return;
  std::uint8_t scratch[64];
  // Drains stale input 64 bytes at a time; a read that returns nothing while bytes are still
  // counted ends the loop instead of spinning.
  while (COM_GetInCount(hSerialPort) > 0) {
    if (COM_RxdBuf(hSerialPort, scratch, 0, sizeof scratch) == 0) break;
  }
}

bool TSTM32BootLoader::DeviceSync() {
  if (hSerialPort == INVALID_HANDLE_VALUE) return false;
  if (COM_TxdBuf(hSerialPort, &BOOT_SYNC, 1) != 1) return false;
  std::uint8_t answer = 0;
  if (Receive(&answer, kSyncAnswerTimeoutMs, 1) != 1) return false;
  // A refusal means the bootloader already runs its command loop from an earlier session and
  // took 0x7F as a bad command: the link is in step, so a rerun needs no power cycle.
  return answer == BOOT_ACK || answer == stm32::kNack;
}

bool TSTM32BootLoader::SynchronizeDevice(bool Forced) {
  if (hSerialPort == INVALID_HANDLE_VALUE) return false;
  if (lSynchronized && !Forced) return true;
  // Cleared before trying, so a failed forced attempt leaves the link marked unsynchronised.
  lSynchronized = false;
  for (int round = 0; round < kSyncRounds && !Cancelled(); ++round) {
    // Each round first discards stale bytes, so an old byte is not taken as the reply to the sync
    // byte.
    DeviceClear();
    if (DeviceSync()) {
      lSynchronized = true;
      return true;
    }
  }
  return false;
}

std::uint32_t TSTM32BootLoader::ReadCountedAnswer(std::uint32_t Extra) {
  // bCommandBuf[0] is the command's ACK, already received.
  bCommandBuf[0] = BOOT_ACK;
  if (Receive(&bCommandBuf[1], TIME_OUT, 1) != 1) return 0;
  // The count byte N plus Extra gives the whole answer length. For Get with N = 11 and Extra 4
  // that is 15 bytes; 2 are already in the buffer, so 13 more are read.
  const std::uint32_t total = bCommandBuf[1] + Extra;
  if (total > kCommandBufSize) return 0;
  const std::uint32_t rest = total - 2;
  // A short read still returns what arrived, so callers compare the count with their own minimum.
  return 2 + Receive(&bCommandBuf[2], TIME_OUT, rest);
}

bool TSTM32BootLoader::DeviceGet() {
  if (!Ready(false, 0)) return false;
  if (!SendCommand(kCommandGet)) return false;
  const std::uint32_t got = ReadCountedAnswer(4);
  if (got < kGetMinAnswer) return false;
  // bCommandBuf[2] is the version. Index 3 is skipped, and the ten bytes from index 4 fill the
  // code fields in the listed order.
  FbBootVersion = bCommandBuf[2];
  std::uint8_t* const codes[] = {&bCommand_GetVersion,     &bCommand_GetID,
                                 &bCommand_ReadMemory,     &bCommand_Go,
                                 &bCommand_WriteMemory,    &bCommand_Erase,
                                 &bCommand_WriteProtect,   &bCommand_WriteUnprotect,
                                 &bCommand_ReadoutProtect, &bCommand_ReadoutUnprotect};
  for (std::size_t i = 0; i < std::size(codes); ++i) *codes[i] = bCommandBuf[4 + i];
  lGet = true;
  return true;
}

std::string TSTM32BootLoader::DeviceGetID() {
  if (!Ready(true, bCommand_GetID)) return {};
  if (!SendCommand(bCommand_GetID)) return {};
  if (ReadCountedAnswer(4) < kGetIdMinAnswer) return {};
  // The two ID bytes set FwProductId even when PROC_ID has no matching row; in that case FsCpuId
  // keeps its previous value and an empty string is returned.
  FwProductId = GetU16BE(&bCommandBuf[2]);
  for (const TProcId& row : PROC_ID) {
    if (row.Id[0] == bCommandBuf[2] && row.Id[1] == bCommandBuf[3]) {
      FsCpuId = row.Name;
      return FsCpuId;
    }
  }
  return {};
}

bool TSTM32BootLoader::DeviceReadMemory(std::uint32_t Addr, std::uint16_t Len,
                                        std::uint8_t* pData) {
  if (Len < 1 || Len > kBlockSize || pData == nullptr) return false;
  if (!Ready(true, bCommand_ReadMemory)) return false;
  if (!SendCommand(bCommand_ReadMemory) || !SendAddress(Addr)) return false;
  // The byte count goes out as Len - 1 and its complement, so Len 256 sends 0xFF 0x00.
  const std::uint8_t count[2] = {static_cast<std::uint8_t>(Len - 1),
                                 static_cast<std::uint8_t>((Len - 1) ^ 0xFF)};
  if (COM_TxdBuf(hSerialPort, count, 2) != 2) return false;
  const std::uint32_t want = Len + 1u;
  if (Receive(bCommandBuf.data(), TIME_OUT, want) != want) return false;
  if (bCommandBuf[0] != BOOT_ACK) return false;
  std::memcpy(pData, &bCommandBuf[1], Len);
  return true;
}

bool TSTM32BootLoader::DeviceGo(std::uint32_t Addr) {
  if (!Ready(true, bCommand_Go)) return false;
  if (!SendCommand(bCommand_Go) || !SendAddress(Addr)) return false;
  // The chip has left its bootloader and runs the program: nothing it answers now is ours.
  lSynchronized = false;
  return true;
}

bool TSTM32BootLoader::DeviceWriteMemory(std::uint32_t Addr, std::uint16_t Len,
                                         const std::uint8_t* pData) {
  if (Len < 1 || Len > kBlockSize || pData == nullptr) return false;
  if (!Ready(true, bCommand_WriteMemory)) return false;
  if (!SendCommand(bCommand_WriteMemory) || !SendAddress(Addr)) return false;
  // The frame is Len - 1, the data, then the XOR of both, so Len 4 sends 6 bytes.
  bCommandBuf[0] = static_cast<std::uint8_t>(Len - 1);
  std::memcpy(&bCommandBuf[1], pData, Len);
  bCommandBuf[Len + 1u] = Xor(bCommandBuf.data(), Len + 1u);
  return SendFrame(bCommandBuf.data(), Len + 2u, TIME_OUT);
}

bool TSTM32BootLoader::DeviceErase(bool All, bool Bank1, bool Bank2, std::uint16_t Page,
                                   std::uint16_t Count) {
  if (!Ready(true, bCommand_Erase)) return false;
  std::uint32_t size = 0;
  std::uint32_t timeMs = TIME_OUT;
  // The frame layout follows whichever erase command Get reported; any other code is refused.
  if (bCommand_Erase == kEraseCommand) {
    if (All) {
      bCommandBuf[0] = 0xFF;
      bCommandBuf[1] = 0x00;
      size = 2;
    } else {
      // Page list: count - 1, one byte per page, XOR of all of them.
      if (Count < 1 || Count > kMaxLegacyErasePages || Page + Count - 1u > 0xFF) return false;
      // Every page must fit in one byte: Page 10 with Count 3 sends 0x02 0x0A 0x0B 0x0C and their
      // XOR, 0x0F.
      bCommandBuf[0] = static_cast<std::uint8_t>(Count - 1);
      for (std::uint16_t i = 0; i < Count; ++i)
        bCommandBuf[1u + i] = static_cast<std::uint8_t>(Page + i);
      bCommandBuf[Count + 1u] = Xor(bCommandBuf.data(), Count + 1u);
      size = Count + 2u;
    }
  } else if (bCommand_Erase == kExtendedEraseCommand) {
    timeMs = TIME_OUT_ERASE;
    if (All || Bank1 || Bank2) {
      // The codes 0xFF, 0xFE and 0xFD after a leading 0xFF pick all, bank 1 or bank 2, followed by
      // 0xFF ^ code. All wins over Bank1, and Bank1 wins over Bank2.
      const std::uint8_t code = All ? 0xFF : (Bank1 ? 0xFE : 0xFD);
      bCommandBuf[0] = 0xFF;
      bCommandBuf[1] = code;
      bCommandBuf[2] = static_cast<std::uint8_t>(0xFF ^ code);
      size = 3;
    } else {
      // Page list: count - 1 and each page number in two bytes, XOR of all of them.
      if (Count < 1 || Count > kMaxExtendedErasePages || Page + Count - 1u > 0xFFFF) return false;
      // Count - 1 and each page number go out as two bytes through PutU16BE, then one XOR byte, so
      // Count 2 sends 7 bytes.
      PutU16BE(bCommandBuf.data(), static_cast<std::uint16_t>(Count - 1));
      for (std::uint16_t i = 0; i < Count; ++i)
        PutU16BE(&bCommandBuf[2u + 2u * i], static_cast<std::uint16_t>(Page + i));
      size = 2u + 2u * Count;
      bCommandBuf[size] = Xor(bCommandBuf.data(), size);
      ++size;
    }
  } else {
    return false;
  }
  // Nothing is sent until the whole frame is built, so bad arguments fail without leaving the
  // bootloader partway through a command.
  if (!SendCommand(bCommand_Erase)) return false;
  return SendFrame(bCommandBuf.data(), size, timeMs);
}

bool TSTM32BootLoader::DeviceReadOutProtect() {
  if (!Ready(true, bCommand_ReadoutProtect)) return false;
  // Two ACKs are read here: SendCommand takes the first and WaitAck the second.
  if (!SendCommand(bCommand_ReadoutProtect) || !WaitAck(TIME_OUT)) return false;
  // The chip restarts its bootloader and must be synchronised again.
  lSynchronized = false;
  return true;
}

bool TSTM32BootLoader::DeviceReadOutUnprotect() {
  if (!Ready(true, bCommand_ReadoutUnprotect)) return false;
  if (!SendCommand(bCommand_ReadoutUnprotect, TIME_OUT_ERASE) || !WaitAck(TIME_OUT_ERASE))
    return false;
  lSynchronized = false;
  return true;
}

}  // namespace trivane
