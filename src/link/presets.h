#pragma once

#include <cstdint>

namespace trivane {

// Connection presets of every tool window. The password is the controller's factory default
// control password.
inline constexpr char16_t kPresetHost[] = u"192.168.0.177";
inline constexpr std::uint16_t kPresetPort = 7080;
inline constexpr char16_t kPresetPassword[] = u"1234";

}  // namespace trivane
