#pragma once

#include <cstdint>

namespace trivane {

// Analog values travel as value x 10000 in a 32-bit integer, rounded half to even. Values
// beyond the integer range saturate rather than wrap, so a huge value never changes sign.
std::int32_t AnalogToFixed(float value);

// The received integer divided by 10000, as the nearest 32-bit float.
float FixedToAnalog(std::int32_t fixed);

}  // namespace trivane
