#pragma once

// Bytes of the microcontroller's serial system-memory bootloader, shared by the client and the
// simulator so both sides read one table.

#include <cstdint>

namespace trivane::stm32 {

inline constexpr std::uint8_t kSync = 0x7F;  // first byte after reset; sets the baud rate
inline constexpr std::uint8_t kAck = 0x79;
inline constexpr std::uint8_t kNack = 0x1F;

// Command codes; each is sent followed by its complement (code ^ 0xFF).
enum class Command : std::uint8_t {
  Get = 0x00,               // version and the list of command codes
  GetVersion = 0x01,        // version and two option bytes
  GetId = 0x02,             // product ID, most significant byte first
  ReadMemory = 0x11,        // up to 256 bytes from an address
  Go = 0x21,                // jumps to an address
  WriteMemory = 0x31,       // up to 256 bytes to an address
  Erase = 0x43,             // global erase or 8-bit page list
  ExtendedErase = 0x44,     // mass/bank erase or 16-bit page list
  WriteProtect = 0x63,      // sector list; the bootloader restarts
  WriteUnprotect = 0x73,    // the bootloader restarts
  ReadoutProtect = 0x82,    // the bootloader restarts
  ReadoutUnprotect = 0x92,  // erases the flash; the bootloader restarts
};

inline constexpr std::uint8_t Code(Command c) {
  return static_cast<std::uint8_t>(c);
}
inline constexpr std::uint8_t Complement(std::uint8_t b) {
  return static_cast<std::uint8_t>(b ^ 0xFF);
}

inline constexpr std::uint32_t kMaxTransferBytes = 256;  // one Read or Write Memory
// Reserved page counts of the erase commands.
inline constexpr std::uint8_t kGlobalErase = 0xFF;    // 0x43: followed by 0x00
inline constexpr std::uint16_t kMassErase = 0xFFFF;   // 0x44: followed by 0x00
inline constexpr std::uint16_t kBank1Erase = 0xFFFE;  // 0x44: followed by 0x01
inline constexpr std::uint16_t kBank2Erase = 0xFFFD;  // 0x44: followed by 0x02

// Host bytes go out 8E2 (12 bits on the wire); the chip answers 8E1 (11 bits).
inline constexpr std::uint32_t kHostBitsPerByte = 12;
inline constexpr std::uint32_t kChipBitsPerByte = 11;

}  // namespace trivane::stm32
