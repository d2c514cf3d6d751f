#pragma once

// Where the placeholder firmware images that the build generates keep their parts. Real
// firmware, built in from the folder named by TRIVANE_FIRMWARE_DIR, has a layout of its own;
// the placeholders only have to look like firmware to everything that loads, checksums and
// sends them: a Cortex-M vector table at the start, code behind it, and the application's
// version text at one fixed place.

#include <array>
#include <cstdint>
#include <string_view>

namespace trivane::firmware {

struct TPlaceholderImage {
  const char* Resource;        // the name it is embedded under, enciphered
  const char* PlainFile;       // its Intel HEX text, left beside it in the build tree
  std::uint32_t Start;         // flash address of its vector table
  std::uint32_t Bytes;         // its length; not a multiple of 16, so the last record is short
  std::uint32_t InitialStack;  // the top of the board's RAM, the table's first word
  std::uint16_t Vectors;       // entries of the vector table, the stack pointer included
  bool CarriesVersion;         // an application: its version text sits at kVersionOffset
  std::uint32_t Seed;          // of the pseudo-random code, so that every build makes the same
};

// The application's version text, NUL-padded in a 16-byte field after the vector table, where
// a developer looking at an image finds it at image start + 0x200 on either board.
inline constexpr std::string_view kVersionText = "V4.1.2d";
inline constexpr std::uint32_t kVersionOffset = 0x200;
inline constexpr std::uint32_t kVersionFieldBytes = 16;
// Code starts after the version field; the reset handler is its first instruction.
inline constexpr std::uint32_t kCodeOffset = kVersionOffset + kVersionFieldBytes;
// Every other handler of the table is one shared default handler further on.
inline constexpr std::uint32_t kDefaultHandlerOffset = kCodeOffset + 0x40;

// F101: 16 system entries and 43 interrupts; 16 KiB of RAM. The firmware has to leave its
// checksum slot at 0x0801D7FC and the 2 KiB block at 0x0801D800 to the assembly.
inline constexpr TPlaceholderImage kF101Firmware = {
    "RE_VOZA_101_HEX", "re_voza_101.hex", 0x08000000, 0x1C3D6, 0x20004000, 16 + 43, true, 0x0101};
static_assert(kF101Firmware.Start + kF101Firmware.Bytes <= 0x0801D7FC);

// F405: 16 system entries and 82 interrupts; 128 KiB of RAM. The boot program stays inside the
// first 16 KiB sector and below the 40-byte personal block that factory programming writes at
// the sector's end.
inline constexpr TPlaceholderImage kF405Boot = {"RE_VOZA_BOOTLOADER_405_HEX",
                                                "re_voza_bootloader_405.hex",
                                                0x08000000,
                                                0x2A4C,
                                                0x20020000,
                                                16 + 82,
                                                false,
                                                0x4050};
static_assert(kF405Boot.Start + kF405Boot.Bytes <= 0x08003FD8);

// The F405 application of some 344 KiB, about 22 000 records of 16 bytes. The assembly stores
// the checksum of 0x08020000-0x0807FFFB at 0x0807FFFC, which the image must not reach.
inline constexpr TPlaceholderImage kF405Firmware = {
    "RE_VOZA_405_HEX", "re_voza_405.hex", 0x08020000, 0x55F8A, 0x20020000, 16 + 82, true, 0x0405};
static_assert(kF405Firmware.Start + kF405Firmware.Bytes <= 0x0807FFFC);

inline constexpr std::array<TPlaceholderImage, 3> kPlaceholderImages = {kF101Firmware, kF405Boot,
                                                                        kF405Firmware};

static_assert(kVersionText.size() < kVersionFieldBytes);
static_assert(4 * (16 + 82) <= kVersionOffset, "the vector table ends before the version field");

}  // namespace trivane::firmware
