#pragma once

// "Trivane.cnf": the connection settings of the four controllers, one "key=value" line each.

#include <filesystem>
#include <string_view>

#include "panel/panel_types.h"

namespace trivane {

// A port value that is not an integer gives this, not the controllers' usual 7080.
inline constexpr std::uint16_t kPanelBadPort = 7800;

// "Trivane/Trivane.cnf" in the user's configuration folder (%APPDATA% on Windows;
// $XDG_CONFIG_HOME, else ~/.config, elsewhere); empty when it is not known.
std::filesystem::path DefaultPanelConfigPath();

// The settings of a decoded text: lines that begin with no key are ignored, a later line for a
// key overrides an earlier one, values are taken untrimmed.
TTrivaneCnf ParseTrivaneCnf(std::u16string_view Text);

// Cleared settings, then those of the file when it exists (a byte-order mark selects the
// encoding, otherwise Windows-1250). A missing or unreadable file leaves every controller
// unconfigured; that is not an error.
TTrivaneCnf ConfigLoad(const std::filesystem::path& File);

}  // namespace trivane
