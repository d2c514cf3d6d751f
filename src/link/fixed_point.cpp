#include "link/fixed_point.h"

#include <cmath>
#include <limits>

namespace trivane {

std::int32_t AnalogToFixed(float value) {
  if (std::isnan(value)) return 0;
  // The product is exact in double for every float, so the rounding below sees the true value.
  const double scaled = static_cast<double>(value) * 10000.0;
  const double rounded = std::nearbyint(scaled);  // default rounding mode: half to even
  if (rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(rounded);
}

float FixedToAnalog(std::int32_t fixed) {
  return static_cast<float>(static_cast<double>(fixed) / 10000.0);
}

}  // namespace trivane
