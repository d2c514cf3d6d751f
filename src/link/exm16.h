#pragma once

#include <cstddef>
#include <cstdint>

namespace trivane {

// Expansion module settings as the module stores them. Sent as it lies in memory: its
// multi-byte fields are little-endian, unlike the frame around it.
struct TExm16 {
  std::uint8_t A_PortMode[3];       // mode of analog ports 0 to 2
  std::uint8_t DS18B20_Rom1[3][8];  // first sensor ROM code per analog port
  std::uint8_t DS18B20_Rom2[3][8];  // second sensor ROM code per analog port
  std::uint8_t D_PortMode[4];       // mode of digital ports 0 to 3
  std::uint8_t A_OutMap[8];         // analog output mapping
  std::uint8_t S_PortMode;
  std::uint8_t S_Speed[2];  // little-endian 16-bit; bytes keep the record free of padding
  std::uint8_t S_Bits;
  std::uint8_t S_Parity;
  std::uint8_t S_Stops;
  std::uint8_t I2CAddr;
  std::uint8_t Out_Config[16];
  std::uint8_t Out_Time[16];
  std::uint8_t Times[16][4];  // little-endian 32-bit signed each
};

static_assert(sizeof(TExm16) == 166);
static_assert(offsetof(TExm16, A_PortMode) == 0);
static_assert(offsetof(TExm16, DS18B20_Rom1) == 3);
static_assert(offsetof(TExm16, DS18B20_Rom2) == 27);
static_assert(offsetof(TExm16, D_PortMode) == 51);
static_assert(offsetof(TExm16, A_OutMap) == 55);
static_assert(offsetof(TExm16, S_PortMode) == 63);
static_assert(offsetof(TExm16, S_Speed) == 64);
static_assert(offsetof(TExm16, S_Bits) == 66);
static_assert(offsetof(TExm16, S_Parity) == 67);
static_assert(offsetof(TExm16, S_Stops) == 68);
static_assert(offsetof(TExm16, I2CAddr) == 69);
static_assert(offsetof(TExm16, Out_Config) == 70);
static_assert(offsetof(TExm16, Out_Time) == 86);
static_assert(offsetof(TExm16, Times) == 102);

inline void SetSpeed(TExm16& r, std::uint16_t speed) {
  r.S_Speed[0] = static_cast<std::uint8_t>(speed);
  r.S_Speed[1] = static_cast<std::uint8_t>(speed >> 8);
}

inline void SetTime(TExm16& r, std::size_t i, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (std::size_t k = 0; k < 4; ++k) r.Times[i][k] = static_cast<std::uint8_t>(v >> (8 * k));
}

}  // namespace trivane
