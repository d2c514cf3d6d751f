// The complete programming run of TSTM32BootLoader: every step reports through the handler and
// stops the run at its first failure.

#include <cstdio>
#include <cstring>

#include "factory/stm32_bootloader.h"

namespace trivane {
namespace {

constexpr std::uint32_t kProtectionProbeSize = 16;  // bytes read to detect read-out protection
constexpr std::uint8_t kPadByte = 0xFF;             // erased flash
constexpr std::uint32_t kWriteGranule = 4;          // bytes; chips program whole words

// Eight upper-case digits with leading zeros; the buffer holds those eight and the terminating
// NUL. For example, 0x8000100 gives "08000100".
std::string Hex8(std::uint32_t Value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", Value);
  return text;
}

// Maps block Block of Blocks into a 50-point band from Base, so programming reports 0 to 49 and
// verification 50 to 99. The product is taken in 64 bits, and Blocks is at least 1 wherever the
// loops call it. Example: Base 50, Block 3, Blocks 8 gives 50 + 150 / 8 = 68.
std::uint8_t Percent(std::uint32_t Base, std::uint32_t Block, std::uint32_t Blocks) {
  return static_cast<std::uint8_t>(Base + static_cast<std::uint64_t>(Block) * 50 / Blocks);
}

}  // namespace

// Cancel is checked before every attempt, so a cancel during one attempt ends the loop without
// another. The first attempt never clears the line.
template <class Attempt>
bool TSTM32BootLoader::Retry(Attempt attempt, bool clear) {
  for (int i = 0; i < cRetry && !Cancelled(); ++i) {
    if (clear && i > 0) DeviceClear();
    if (attempt()) return true;
  }
  return false;
}

// Writes Size bytes of the buffer from flash address Addr, one block at a time and without
// retrying a block. CpuProgram has already checked Addr and Size against the window.
bool TSTM32BootLoader::ProgramBlocks(std::uint32_t Addr, std::uint32_t Size) {
  // Rounded up: Size 1000 gives 4 blocks, the last carrying 1000 - 768 = 232 bytes.
  const std::uint32_t blocks = (Size + kBlockSize - 1) / kBlockSize;
  std::uint8_t block[kBlockSize];
  for (std::uint32_t i = 0; i < blocks; ++i) {
    if (Cancelled()) return Fail(Percent(0, i, blocks), kMsgProgramCancelled);
    const std::uint32_t address = Addr + i * kBlockSize;
    const std::uint32_t have = std::min(kBlockSize, Size - i * kBlockSize);
    // A short last block is padded with erased-flash bytes to a whole word rather than dropped.
    const std::uint32_t send = (have + kWriteGranule - 1) / kWriteGranule * kWriteGranule;
    // Filling first keeps the pad bytes at 0xFF instead of the previous block's data. Only `have`
    // bytes come from the buffer, so nothing past Size is read. Example: have 233 gives send 236
    // with three pad bytes. Send never exceeds 256, since 256 is a multiple of 4.
    std::memset(block, kPadByte, sizeof block);
    std::memcpy(block, &bProgramBuf[address - kFlashWindowBase], have);
    if (!DeviceWriteMemory(address, static_cast<std::uint16_t>(send), block))
      return Fail(Percent(0, i, blocks), "Błąd programowania pod adresem 0x" + Hex8(address) + ".");
    Info(Percent(0, i, blocks), "");
  }
  Info(50, "Programowanie poprawne.");
  return true;
}

// Reads back only `have` bytes per block, so the 0xFF padding is never compared. A failed read and
// a mismatch end with the same message at that block's address.
bool TSTM32BootLoader::VerifyBlocks(std::uint32_t Addr, std::uint32_t Size) {
  const std::uint32_t blocks = (Size + kBlockSize - 1) / kBlockSize;
  std::uint8_t block[kBlockSize];
  for (std::uint32_t i = 0; i < blocks; ++i) {
    if (Cancelled()) return Fail(Percent(50, i, blocks), kMsgProgramCancelled);
    const std::uint32_t address = Addr + i * kBlockSize;
    const std::uint32_t have = std::min(kBlockSize, Size - i * kBlockSize);
    if (!DeviceReadMemory(address, static_cast<std::uint16_t>(have), block) ||
        std::memcmp(block, &bProgramBuf[address - kFlashWindowBase], have) != 0)
      return Fail(Percent(50, i, blocks), "Błąd weryfikacji pod adresem 0x" + Hex8(address) + ".");
    Info(Percent(50, i, blocks), "");
  }
  Info(100, "Weryfikacja poprawna.");
  return true;
}

// Reads the option bytes first and leaves them alone when they already match the expected read
// image, which saves the write and the resynchronisation after it. The comparison is always
// against pOptionRdData, never against the data written.
bool TSTM32BootLoader::ProgramOptions(std::uint32_t AddrOption, std::uint32_t SizeOption,
                                      const std::uint8_t* pOptionWrData,
                                      const std::uint8_t* pOptionRdData) {
  // One block is the largest read, so SizeOption above kBlockSize is refused before anything is
  // sent.
  std::uint8_t read[kBlockSize];
  if (SizeOption < 1 || SizeOption > kBlockSize || pOptionWrData == nullptr ||
      pOptionRdData == nullptr ||
      !DeviceReadMemory(AddrOption, static_cast<std::uint16_t>(SizeOption), read))
    return Fail(100, "Błąd odczytu bitów opcji.");
  Info(100, "Bity opcji odczytane.");
  if (std::memcmp(read, pOptionRdData, SizeOption) == 0) {
    Info(100, "Bity opcji zweryfikowane.");
    return true;
  }
  if (!DeviceWriteMemory(AddrOption, static_cast<std::uint16_t>(SizeOption), pOptionWrData))
    return Fail(100, "Błąd programowania bitów opcji.");
  Info(100, "Bity opcji zaprogramowane.");
  // After the write the link is synchronised again with Forced before the bytes are read back.
  // Each of these steps gets retries without clearing the line.
  if (!Retry([this] { return SynchronizeDevice(true); })) {
    if (Cancelled()) return Fail(100, kMsgProgramCancelled);
    return Fail(100, "Błąd: nie można zsynchronizować procesora po zapisie bitów opcji.");
  }
  Info(100, "Ponowna synchronizacja procesora.");
  if (!Retry([&] {
        return DeviceReadMemory(AddrOption, static_cast<std::uint16_t>(SizeOption), read);
      })) {
    if (Cancelled()) return Fail(100, kMsgProgramCancelled);
    return Fail(100, "Błąd odczytu bitów opcji.");
  }
  if (std::memcmp(read, pOptionRdData, SizeOption) != 0)
    return Fail(100, "Błąd weryfikacji bitów opcji.");
  Info(100, "Bity opcji zweryfikowane.");
  return true;
}

// Runs in a fixed order: range and port checks, synchronisation, Get (which supplies the command
// codes later commands use), ID, protection probe, mass erase, program and verify. After that come
// the optional option bytes, read-out protection and the jump. Cancel is looked at between steps.
bool TSTM32BootLoader::CpuProgram(std::uint32_t Addr, std::uint32_t Size, bool Option,
                                  std::uint32_t AddrOption, std::uint32_t SizeOption,
                                  const std::uint8_t* pOptionWrData,
                                  const std::uint8_t* pOptionRdData, bool ReadProtect, bool Go,
                                  std::uint32_t GoAddr) {
  if (Size == 0 || !InWindow(Addr, Size))
    return Fail(0, "Błąd: adres programu z poza zakresu bufora.");
  if (hSerialPort == INVALID_HANDLE_VALUE)
    return Fail(0, "Błąd: port programatora jest niedostępny.");

  if (!SynchronizeDevice(false)) {
    if (Cancelled()) return Fail(0, kMsgProgramCancelled);
    return Fail(0, "Błąd: procesor nie odpowiada.");
  }
  Info(0, "Procesor zsynchronizowany.");

  if (Cancelled()) return Fail(0, kMsgProgramCancelled);
  if (!DeviceGet()) return Fail(0, "Błąd: nie można pobrać zestawu komend bootloader-a.");
  // The boot version byte is shown as two nibbles: 0x31 gives "V3.1".
  static constexpr char kDigits[] = "0123456789ABCDEF";
  Info(0, std::string("Pobrano zestaw komend bootloader-a V") + kDigits[FbBootVersion >> 4] + "." +
              kDigits[FbBootVersion & 0x0F] + ".");

  if (Cancelled()) return Fail(0, kMsgProgramCancelled);
  const std::string cpu = DeviceGetID();
  if (cpu.empty())
    return Fail(0, "Błąd: nie można rozpoznać typu procesora lub procesor nieznany.");
  Info(0, "Rozpoznano procesor: " + cpu + ".");

  if (Cancelled()) return Fail(0, kMsgProgramCancelled);
  std::uint8_t probe[kProtectionProbeSize];
  // A failed read of the first bytes of flash is taken as read-out protection being on. After
  // unprotection the chip is synchronised again with Forced before any further command.
  if (!DeviceReadMemory(kFlashWindowBase, kProtectionProbeSize, probe)) {
    Info(0, "Usuwanie blokady pamięci flash...");
    if (!Retry([this] { return DeviceReadOutUnprotect(); }, true)) {
      if (Cancelled()) return Fail(0, kMsgProgramCancelled);
      return Fail(0, "Błąd: nie można usunąć blokady pamięci flash.");
    }
    Info(0, "Blokada pamięci flash usunięta.");
    if (!Retry([this] { return SynchronizeDevice(true); })) {
      if (Cancelled()) return Fail(0, kMsgProgramCancelled);
      return Fail(0, "Błąd: nie można ponownie zsynchronizować procesora.");
    }
    Info(0, "Procesor zsynchronizowany.");
  }

  Info(0, "Kasowanie pamięci flash...");
  // All is set, so the whole flash is erased, not only Addr to Addr + Size; bytes outside the
  // programmed range end up erased too.
  if (!Retry([this] { return DeviceErase(true, false, false, 0, 0); }, true)) {
    if (Cancelled()) return Fail(0, kMsgProgramCancelled);
    return Fail(0, "Błąd: nie można wykasować pamięci flash procesora.");
  }
  Info(0, "Pamięć flash wykasowana.");

  Info(0, "Programowanie...");
  if (!ProgramBlocks(Addr, Size)) return false;
  Info(50, "Weryfikacja...");
  if (!VerifyBlocks(Addr, Size)) return false;

  // ProgramOptions does not look at the cancel flag before its first read, so the check is made
  // here.
  if (Option && Cancelled()) return Fail(100, kMsgProgramCancelled);
  if (Option && !ProgramOptions(AddrOption, SizeOption, pOptionWrData, pOptionRdData)) return false;

  if (ReadProtect) {
    if (!Retry([this] { return DeviceReadOutProtect(); }, true)) {
      if (Cancelled()) return Fail(100, kMsgProgramCancelled);
      return Fail(100, "Błąd: nie można zabezpieczyć procesora przed odczytem.");
    }
    Info(100, "Procesor zabezpieczony przed odczytem.");
  }

  if (Go) {
    // Only after read-out protection is the chip synchronised again before Go, and then in a
    // single attempt without Retry.
    if (ReadProtect) {
      if (!SynchronizeDevice(true)) return Fail(100, "Błąd: nie można zsynchronizować procesora.");
      Info(100, "Ponowna synchronizacja procesora.");
    }
    if (!DeviceGo(GoAddr))
      return Fail(100, "Błąd: nie można uruchomić programu pod adresem 0x" + Hex8(GoAddr) + ".");
    Info(100, "Uruchomiony program pod adresem 0x" + Hex8(GoAddr) + ".");
  }

  Info(100, "Programowanie zakończone poprawnie.");
  return true;
}

}  // namespace trivane
