#include "images/flash_checksum.h"

#include <algorithm>

#include "link/checksum.h"

namespace trivane {

std::uint32_t FlashChecksum(std::span<const std::uint8_t> range) {
  // The same CRC unit checks the control password, so the link layer's implementation serves.
  return CalcCrcST32_Al4(range);
}

void StoreFlashChecksum(std::span<std::uint8_t> image, std::size_t rangeStart,
                        std::size_t rangeLength, std::size_t slot) {
  const std::span<std::uint8_t> checksum = image.subspan(slot, 4);
  std::fill(checksum.begin(), checksum.end(), std::uint8_t{0});
  const std::uint32_t crc = FlashChecksum(image.subspan(rangeStart, rangeLength));
  for (std::size_t i = 0; i < 4; ++i) checksum[i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

}  // namespace trivane
