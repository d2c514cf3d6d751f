#pragma once

// Client of the serial bootloader an STM32 carries in its system memory: synchronises with the
// chip, identifies it, removes and sets read-out protection, erases, writes and verifies the
// flash in 256-byte blocks and programs option bytes. The object also owns the 8 MiB image of the
// flash window that CpuProgram writes, and loads and saves it as binary or Intel HEX.
// Nothing here throws; texts for the operator go to OnSTM32Info and ErrorInfo.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <string>

#include "factory/serial_port.h"

namespace trivane {

inline constexpr std::uint8_t BOOT_SYNC = 0x7F;
inline constexpr std::uint8_t BOOT_ACK = 0x79;
inline constexpr std::uint32_t TIME_OUT = 10000;        // ms, every acknowledge and answer
inline constexpr std::uint32_t TIME_OUT_ERASE = 60000;  // ms, extended erase and unprotection
inline constexpr int cRetry = 5;
inline constexpr std::uint32_t cMaxBufSize = 0x800000;  // bytes, the flash window

inline constexpr std::uint32_t kFlashWindowBase = 0x08000000;
inline constexpr std::uint32_t kSyncAnswerTimeoutMs = 1000;
inline constexpr int kSyncRounds = 10;
inline constexpr std::uint32_t kBlockSize = 256;  // bytes, the most one read or write carries
inline constexpr std::uint32_t kCommandBufSize = 512;
// A wait for the chip looks at the cancel flag this often.
inline constexpr std::uint32_t kCancelPollMs = 50;
inline constexpr char kMsgProgramCancelled[] = "Błąd: programowanie przerwane.";
// An Intel HEX text has no byte area of its own to bound it; a larger file is refused unread.
inline constexpr std::uintmax_t kMaxHexFileBytes = std::uintmax_t{16} << 20;

// Id: the product ID as Get ID returns it, most significant byte first.
struct TProcId {
  std::array<std::uint8_t, 2> Id;
  const char* Name;
};
inline constexpr std::array<TProcId, 3> PROC_ID{{
    {{0x04, 0x40}, "STM32F030"},
    {{0x04, 0x10}, "STM32F101"},
    {{0x04, 0x13}, "STM32F405"},
}};

// Progress 0-100 and a text; the text is empty when only the progress changes.
using TSTM32Info = std::function<void(std::uint8_t Progress, const std::string& Info)>;

class TSTM32BootLoader final {
 public:
  TSTM32BootLoader();
  ~TSTM32BootLoader();
  TSTM32BootLoader(const TSTM32BootLoader&) = delete;
  TSTM32BootLoader& operator=(const TSTM32BootLoader&) = delete;

  // Port and link.
  bool OpenPort(std::uint8_t bCom);
  // The same on a device path (a bench adapter or a pseudo-terminal).
  bool OpenDevice(const std::filesystem::path& Device);
  void ClosePort();
  bool SynchronizeDevice(bool Forced);

  // Protocol commands; each needs an open port and a synchronised chip, all but DeviceGet also
  // the command set read by DeviceGet.
  void DeviceClear();
  bool DeviceSync();
  bool DeviceGet();
  std::string DeviceGetID();
  // Len 1 to 256; other lengths are refused without sending anything.
  bool DeviceReadMemory(std::uint32_t Addr, std::uint16_t Len, std::uint8_t* pData);
  bool DeviceGo(std::uint32_t Addr);
  bool DeviceWriteMemory(std::uint32_t Addr, std::uint16_t Len, const std::uint8_t* pData);
  // Without All, Bank1 or Bank2: erases Count pages from Page, sent as the page list chips take.
  bool DeviceErase(bool All, bool Bank1, bool Bank2, std::uint16_t Page, std::uint16_t Count);
  bool DeviceReadOutProtect();
  bool DeviceReadOutUnprotect();

  // Program buffer; Addr is a flash address, Offset a position in the buffer.
  void Clear(std::uint8_t Value, std::uint32_t Addr, std::uint32_t Size);
  void WriteByte(std::uint32_t Addr, std::uint8_t Value);
  void WriteWord(std::uint32_t Addr, std::uint16_t Value, bool BigEndian = false);
  void WriteCardinal(std::uint32_t Addr, std::uint32_t Value, bool BigEndian = false);
  std::uint8_t ReadByte(std::uint32_t Addr) const;
  std::uint16_t ReadWord(std::uint32_t Addr, bool BigEndian = false) const;
  std::uint32_t ReadCardinal(std::uint32_t Addr, bool BigEndian = false) const;

  bool LoadBinProgramFromMemory(const std::uint8_t* Source, std::uint32_t Offset,
                                std::uint32_t Size);
  bool LoadBinProgramFromFile(const std::filesystem::path& FileName, std::uint32_t Offset,
                              std::uint32_t Size);
  bool LoadHexProgramFromFile(const std::filesystem::path& FileName, std::uint32_t Offset,
                              std::uint32_t Size, bool ForcedError);
  bool LoadHexProgramFromStream(std::istream& Stream, std::uint32_t Offset, std::uint32_t Size,
                                bool ForcedError);
  bool SaveBinProgramToFile(const std::filesystem::path& FileName, std::uint32_t Offset,
                            std::uint32_t Size);
  bool SaveHexProgramToFile(const std::filesystem::path& FileName, std::uint32_t Offset,
                            std::uint32_t Size);
  std::uint32_t CalcCrc32(std::uint32_t Addr, std::uint32_t Size);

  // The whole run. Size need not be a multiple of 256: the last short block is written padded
  // with 0xFF (erased flash) and verified on its own bytes only.
  bool CpuProgram(std::uint32_t Addr, std::uint32_t Size, bool Option, std::uint32_t AddrOption,
                  std::uint32_t SizeOption, const std::uint8_t* pOptionWrData,
                  const std::uint8_t* pOptionRdData, bool ReadProtect, bool Go,
                  std::uint32_t GoAddr);

  std::uint8_t BootVersion() const { return FbBootVersion; }
  const std::string& CpuId() const { return FsCpuId; }
  // The product ID of the last Get ID answer, also when no table row matched it.
  std::uint16_t ProductId() const { return FwProductId; }
  const std::string& ErrorInfo() const { return FsErrorInfo; }
  const TSTM32Info& OnSTM32Info() const { return FOnSTM32Info; }
  void SetOnSTM32Info(TSTM32Info Handler) { FOnSTM32Info = std::move(Handler); }
  bool IsSynchronized() const { return lSynchronized; }

  // From another thread: a CpuProgram under way ends false with kMsgProgramCancelled at its next
  // block or retry, and a wait for the chip ends within kCancelPollMs. It stays cancelled.
  void Cancel() { cancelled_.store(true); }
  bool Cancelled() const { return cancelled_.load(); }

 private:
  void Info(std::uint8_t Progress, const std::string& Text);
  bool Fail(std::uint8_t Progress, const std::string& Text);
  bool SendCommand(std::uint8_t Code, std::uint32_t TimeMs = TIME_OUT);
  bool SendAddress(std::uint32_t Addr);
  bool SendFrame(const std::uint8_t* Data, std::uint32_t Size, std::uint32_t TimeMs);
  bool WaitAck(std::uint32_t TimeMs);
  // COM_RxdBuf in slices of kCancelPollMs, giving up early once cancelled.
  std::uint32_t Receive(std::uint8_t* Data, std::uint32_t TimeMs, std::uint32_t Size);
  // Up to cRetry attempts of `attempt` while not cancelled; true at the first success. With
  // `clear`, each retry first discards what waits on the line: a late answer to the attempt
  // given up would otherwise be read as the next attempt's.
  template <class Attempt>
  bool Retry(Attempt attempt, bool clear = false);
  bool Ready(bool NeedGet, std::uint8_t Code) const;
  // Reads ACK, N, then up to N + 2 more bytes; the answer length, or 0 when it does not fit.
  std::uint32_t ReadCountedAnswer(std::uint32_t Extra);
  bool ProgramBlocks(std::uint32_t Addr, std::uint32_t Size);
  bool VerifyBlocks(std::uint32_t Addr, std::uint32_t Size);
  bool ProgramOptions(std::uint32_t AddrOption, std::uint32_t SizeOption,
                      const std::uint8_t* pOptionWrData, const std::uint8_t* pOptionRdData);
  bool InWindow(std::uint32_t Addr, std::uint32_t Size) const;
  bool HexLine(const std::string& Line, std::uint32_t Offset, std::uint32_t Size, bool ForcedError,
               std::uint32_t& Base, std::uint32_t& Stored, bool& Done, bool& Damaged);
  // Every line of `Text`, ended by CR, LF or both, or by the end; false at the first that fails,
  // with Damaged telling a field that is not hexadecimal from a refused address.
  bool HexText(const std::string& Text, std::uint32_t Offset, std::uint32_t Size, bool ForcedError,
               bool& Damaged);

  TPortHandle hSerialPort = INVALID_HANDLE_VALUE;
  bool lSynchronized = false;
  bool lGet = false;
  std::array<std::uint8_t, kCommandBufSize> bCommandBuf{};
  // On the heap: 8 MiB does not belong on a caller's stack.
  std::unique_ptr<std::uint8_t[]> bProgramBuf;
  std::uint8_t FbBootVersion = 0;
  std::string FsCpuId;
  std::uint16_t FwProductId = 0;
  std::string FsErrorInfo;
  std::uint8_t bCommand_GetVersion = 0;
  std::uint8_t bCommand_GetID = 0;
  std::uint8_t bCommand_ReadMemory = 0;
  std::uint8_t bCommand_Go = 0;
  std::uint8_t bCommand_WriteMemory = 0;
  std::uint8_t bCommand_Erase = 0;
  std::uint8_t bCommand_WriteProtect = 0;
  std::uint8_t bCommand_WriteUnprotect = 0;
  std::uint8_t bCommand_ReadoutProtect = 0;
  std::uint8_t bCommand_ReadoutUnprotect = 0;
  TSTM32Info FOnSTM32Info;
  std::atomic<bool> cancelled_{false};
};

// File message: fixed text, a blank, the name in double quotes, a full stop.
std::string Stm32FileMessage(const char* Fixed, const std::filesystem::path& FileName);

}  // namespace trivane
