#pragma once

// Field types shared by the configuration records. The records are copied byte for byte to and
// from the controller, so their multi-byte numbers are only correct on a little-endian host.

#include <array>
#include <bit>
#include <cstdint>

namespace trivane {

static_assert(std::endian::native == std::endian::little,
              "configuration images hold their numbers in host order");

// A byte text of n: the text, then one 0 byte when it is shorter than n.
template <std::size_t N>
using TByteText = std::array<std::uint8_t, N>;

using TByteText8 = TByteText<8>;
using TByteText16 = TByteText<16>;
using TByteText32 = TByteText<32>;
using TByteText256 = TByteText<256>;

// Addresses in written order: the first byte is the first number.
using TIpAddress = std::array<std::uint8_t, 4>;
using TMacAddress = std::array<std::uint8_t, 6>;

}  // namespace trivane
