#pragma once

#include <array>
#include <cstdint>

namespace trivane {

// The factory default KVA configuration image, byte for byte as shipped in the resources.
std::array<std::uint8_t, 8192> BuildDefaultKVAConfig();

}  // namespace trivane
