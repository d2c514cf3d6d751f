#pragma once

// A microcontroller's serial system-memory bootloader played on a pseudo-terminal, so the
// bootloader client and independent clients can be exercised without a board. The simulator
// owns the master side, keeps one slave descriptor open (so the master never sees EIO between
// clients) and answers on its own thread. Nothing here throws or prints.

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trivane::bootsim {

inline constexpr std::uint32_t kFlashBase = 0x08000000;
inline constexpr std::uint32_t kDefaultFlashSize = 0x100000;  // bytes (1 MiB)
inline constexpr std::uint32_t kDefaultLineBaud = 115200;
inline constexpr std::uint32_t kOptionBytesSize = 16;  // bytes in the option-byte window
// Option bytes of the 0x0413 chip; the other chips keep theirs at kOptionBaseOther.
inline constexpr std::uint32_t kOptionBaseF405 = 0x1FFFC000;
inline constexpr std::uint32_t kOptionBaseOther = 0x1FFFF800;
inline constexpr std::uint32_t kForever = std::numeric_limits<std::uint32_t>::max();

// How the chip is built; fixed for the simulator's life.
struct BootSimOptions {
  std::uint16_t ProductId = 0x0413;  // answered by Get ID; 0x0413 has sectors, others 1 KiB pages
  std::uint8_t BootVersion = 0x31;   // high nibble major, low nibble minor
  bool ExtendedErase = true;         // lists 0x44 in Get; false lists 0x43
  std::uint32_t FlashSize = kDefaultFlashSize;  // bytes from kFlashBase
  bool ReadoutProtected = false;                // state at power-up
  bool Pacing = true;                           // hold bytes to the line rate
  std::uint32_t LineBaud = kDefaultLineBaud;    // host bytes 12 bits, chip bytes 11 bits
};

// Faults to inject; may be changed while a client talks to the simulator.
struct BootSimFaults {
  std::uint32_t SilentSyncs = 0;            // sync bytes left unanswered; kForever: never answers
  std::optional<std::uint8_t> NackCommand;  // this command code is always refused
  std::optional<std::uint32_t> NackWriteAddress;    // a Write Memory to this address is refused
  std::optional<std::uint32_t> CorruptReadAddress;  // this byte reads back inverted
  std::uint32_t EraseDelayMs = 0;                   // added before an erase is acknowledged
  // The first N erases are carried out but answered with a refusal followed by the ACK, as a
  // host sees a chip whose answer came after it had given the attempt up.
  std::uint32_t LateAckErases = 0;
};

// Counters for timing checks: bytes as they crossed the simulated line.
struct BootSimTraffic {
  std::uint64_t BytesFromHost = 0;
  std::uint64_t BytesToHost = 0;
  std::uint32_t Restarts = 0;  // bootloader restarts after protection and option-byte changes
};

class BootSimulator {
 public:
  explicit BootSimulator(BootSimOptions options = {});
  ~BootSimulator();  // stops
  BootSimulator(const BootSimulator&) = delete;
  BootSimulator& operator=(const BootSimulator&) = delete;

  // Opens the pseudo-terminal pair and starts answering; false when no pair could be opened.
  bool Start();
  // Stops the thread and closes both sides; safe to call twice.
  void Stop();
  // The slave device a client opens, e.g. "/dev/pts/5"; empty before Start.
  std::string SlavePath() const;

  void SetFaults(const BootSimFaults& faults);

  // Flash contents (FlashSize bytes, erased bytes 0xFF), option bytes and protection state.
  std::vector<std::uint8_t> Flash() const;
  void SetFlash(std::uint32_t offset, const std::vector<std::uint8_t>& bytes);
  std::array<std::uint8_t, kOptionBytesSize> OptionBytes() const;
  void SetOptionBytes(const std::array<std::uint8_t, kOptionBytesSize>& bytes);
  std::uint32_t OptionBase() const;
  bool ReadoutProtected() const;
  BootSimTraffic Traffic() const;

  // Flash as a raw file of FlashSize bytes (a shorter file loads from the start).
  bool LoadFlash(const std::filesystem::path& file);
  bool SaveFlash(const std::filesystem::path& file) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace trivane::bootsim
