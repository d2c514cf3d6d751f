#pragma once

#include <string_view>

namespace trivane {

// The firmware version this program carries; captions of the update and factory windows
// name it.
inline constexpr std::u16string_view kCarriedFirmware = u"V4.1.2d";

}  // namespace trivane
