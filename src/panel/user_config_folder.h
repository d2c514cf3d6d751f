#pragma once

// The folder where a user's programs keep their settings.

#include <filesystem>

namespace trivane {

// %APPDATA% on Windows; $XDG_CONFIG_HOME, else ~/.config, elsewhere. Empty when it is not known.
std::filesystem::path UserConfigFolder();

}  // namespace trivane
