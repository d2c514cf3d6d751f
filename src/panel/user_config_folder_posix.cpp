/*
 * Finds the settings folder from the environment: a non-empty XDG_CONFIG_HOME, else HOME with
 * ".config", else an empty path.
 */
#include <cstdlib>

#include "panel/user_config_folder.h"

namespace trivane {

std::filesystem::path UserConfigFolder() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
    return xdg;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".config";
  }
  return {};
}

}  // namespace trivane
