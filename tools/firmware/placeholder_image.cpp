#include "firmware/placeholder_image.h"

#include <algorithm>

namespace trivane::firmware {

namespace {

// Entries 7 to 10 and 13 of a Cortex-M vector table are reserved and hold zero.
bool IsReservedVector(std::uint16_t entry) {
  return (entry >= 7 && entry <= 10) || entry == 13;
}

void PutU32LE(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// xorshift32: small, and the same sequence from the same seed everywhere.
class TCodeBytes {
 public:
  explicit TCodeBytes(std::uint32_t seed) : state_(seed ? seed : 1) {}
  std::uint8_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<std::uint8_t>(state_ >> 24);
  }

 private:
  std::uint32_t state_;
};

}  // namespace

std::vector<std::uint8_t> PlaceholderBytes(const TPlaceholderImage& image) {
  std::vector<std::uint8_t> bytes(image.Bytes);
  TCodeBytes code(image.Seed);
  std::generate(bytes.begin(), bytes.end(), [&] { return code.Next(); });

  // Alignment padding between the table and the code, the version field included, is zero.
  std::fill(bytes.begin(), bytes.begin() + kCodeOffset, std::uint8_t{0});
  // Thumb handlers: odd addresses.
  const std::uint32_t reset = image.Start + kCodeOffset + 1;
  const std::uint32_t fallback = image.Start + kDefaultHandlerOffset + 1;
  PutU32LE(bytes, 0, image.InitialStack);
  PutU32LE(bytes, 4, reset);
  for (std::uint16_t entry = 2; entry < image.Vectors; ++entry) {
    PutU32LE(bytes, 4u * entry, IsReservedVector(entry) ? 0 : fallback);
  }
  if (image.CarriesVersion) {
    std::copy(kVersionText.begin(), kVersionText.end(), bytes.begin() + kVersionOffset);
  }
  return bytes;
}

}  // namespace trivane::firmware
