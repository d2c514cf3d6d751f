#pragma once

// The simulated chip's memories: flash with its erase pages, the option bytes and the read-out
// protection. Flash is programmable only where it is erased, as on the real part.

#include <array>
#include <cstdint>
#include <vector>

#include "bootsim/boot_simulator.h"

namespace trivane::bootsim {

class ChipMemory {
 public:
  ChipMemory(std::uint16_t productId, std::uint32_t flashSize, bool readoutProtected);

  enum class Region { None, Flash, Options };
  // The region that holds all of [address, address + length), None when it crosses or misses.
  Region RegionOf(std::uint32_t address, std::uint32_t length) const;

  // False when the range is not wholly in one region.
  bool Read(std::uint32_t address, std::uint32_t length, std::uint8_t* out) const;
  // False (and nothing changed) outside a region or where a flash byte would need an erase.
  bool Write(std::uint32_t address, const std::uint8_t* data, std::uint32_t length);

  std::uint32_t PageCount() const { return static_cast<std::uint32_t>(pageStarts_.size()); }
  bool ErasePage(std::uint32_t page);  // false for a page the chip does not have
  void EraseAll();

  bool ReadoutProtected() const { return readoutProtected_; }
  void SetReadoutProtected(bool on) { readoutProtected_ = on; }

  std::vector<std::uint8_t>& Flash() { return flash_; }
  const std::vector<std::uint8_t>& Flash() const { return flash_; }
  std::array<std::uint8_t, kOptionBytesSize>& Options() { return options_; }
  const std::array<std::uint8_t, kOptionBytesSize>& Options() const { return options_; }
  std::uint32_t OptionBase() const { return optionBase_; }

 private:
  std::vector<std::uint8_t> flash_;
  std::vector<std::uint32_t> pageStarts_;  // offsets into flash_, ascending
  std::array<std::uint8_t, kOptionBytesSize> options_{};
  std::uint32_t optionBase_;
  bool readoutProtected_;
};

}  // namespace trivane::bootsim
