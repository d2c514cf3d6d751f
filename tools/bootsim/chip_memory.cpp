/*
 * Models the chip's flash, option bytes and protection flag, keeping flash as a byte vector that
 * starts erased. A table of page start offsets, built once, is what page erases index into. Every
 * range access first goes through RegionOf, so reads and writes never straddle or leave a region.
 * BootSession calls these only while holding the shared lock.
 */
#include "bootsim/chip_memory.h"

#include <algorithm>

namespace trivane::bootsim {
namespace {

constexpr std::uint16_t kSectorChipId = 0x0413;
constexpr std::uint32_t kSmallPageBytes = 1024;
constexpr std::uint8_t kErased = 0xFF;

// Sector sizes of the 0x0413 chip: four of 16 KiB, one of 64 KiB, then 128 KiB each.
std::uint32_t SectorBytes(std::size_t index) {
  if (index < 4) return 16 * 1024;
  if (index == 4) return 64 * 1024;
  return 128 * 1024;
}

}  // namespace

ChipMemory::ChipMemory(std::uint16_t productId, std::uint32_t flashSize, bool readoutProtected)
    : flash_(flashSize, kErased),
      optionBase_(productId == kSectorChipId ? kOptionBaseF405 : kOptionBaseOther),
      readoutProtected_(readoutProtected) {
  // Builds ascending page starts; e.g. 1 MiB on the sector chip gives 4 × 16 KiB, 64 KiB and 7 ×
  // 128 KiB, 12 sectors in all. Other chips get 1024 pages of 1 KiB.
  for (std::uint32_t start = 0; start < flashSize;) {
    pageStarts_.push_back(start);
    start += productId == kSectorChipId ? SectorBytes(pageStarts_.size() - 1) : kSmallPageBytes;
  }
  // Factory state: no read-out protection level byte set, no write protection.
  options_.fill(kErased);
  options_[0] = 0xEF;
  options_[1] = 0xAA;
}

ChipMemory::Region ChipMemory::RegionOf(std::uint32_t address, std::uint32_t length) const {
  // The end is computed in 64 bits so address + length cannot wrap; 0xFFFFFFFF with length 2 fails
  // instead of matching low addresses.
  const std::uint64_t end = std::uint64_t{address} + length;
  if (address >= kFlashBase && end <= std::uint64_t{kFlashBase} + flash_.size()) {
    return Region::Flash;
  }
  if (address >= optionBase_ && end <= std::uint64_t{optionBase_} + kOptionBytesSize) {
    return Region::Options;
  }
  return Region::None;
}

bool ChipMemory::Read(std::uint32_t address, std::uint32_t length, std::uint8_t* out) const {
  switch (RegionOf(address, length)) {
    case Region::Flash:
      std::copy_n(flash_.begin() + (address - kFlashBase), length, out);
      return true;
    case Region::Options:
      std::copy_n(options_.begin() + (address - optionBase_), length, out);
      return true;
    case Region::None:
      break;
  }
  return false;
}

bool ChipMemory::Write(std::uint32_t address, const std::uint8_t* data, std::uint32_t length) {
  switch (RegionOf(address, length)) {
    case Region::Flash: {
      auto target = flash_.begin() + (address - kFlashBase);
      // Programming can only clear bits of erased cells; the whole write is refused rather
      // than leaving a half-programmed, silently corrupted block.
      for (std::uint32_t i = 0; i < length; ++i) {
        // A byte already holding the value being written passes, so rewriting identical data
        // succeeds.
        if (target[i] != kErased && target[i] != data[i]) return false;
      }
      std::copy_n(data, length, target);
      return true;
    }
    case Region::Options:
      // Option bytes take any value with no erase rule.
      std::copy_n(data, length, options_.begin() + (address - optionBase_));
      return true;
    case Region::None:
      break;
  }
  return false;
}

bool ChipMemory::ErasePage(std::uint32_t page) {
  if (page >= pageStarts_.size()) return false;
  const std::uint32_t start = pageStarts_[page];
  // The last page ends at the end of flash, even when the final page is shorter than its nominal
  // size.
  const std::uint32_t end = page + 1 < pageStarts_.size()
                                ? pageStarts_[page + 1]
                                : static_cast<std::uint32_t>(flash_.size());
  std::fill(flash_.begin() + start, flash_.begin() + end, kErased);
  return true;
}

void ChipMemory::EraseAll() {
  std::fill(flash_.begin(), flash_.end(), kErased);
}

}  // namespace trivane::bootsim
