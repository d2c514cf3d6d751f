#pragma once

// The bytes of a placeholder firmware image, from its flash address on.

#include <cstdint>
#include <vector>

#include "firmware/placeholder_layout.h"

namespace trivane::firmware {

// The vector table, the version field when the image carries one, and pseudo-random code from
// the image's seed; the same bytes on every build and every platform.
std::vector<std::uint8_t> PlaceholderBytes(const TPlaceholderImage& image);

}  // namespace trivane::firmware
