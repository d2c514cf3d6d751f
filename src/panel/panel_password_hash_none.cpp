#include "panel/panel_password_hash.h"

namespace trivane {

// No library of crypt(3) hashes is built for Windows: the panel has no password file there, and
// trivane-cli refuses --auth-file and "panel passwd" before anything is read.
bool PanelPasswordHashAvailable() {
  return false;
}

std::optional<std::string> HashPanelPassword(std::string_view) {
  return std::nullopt;
}

bool PanelPasswordMatches(std::string_view, const std::string&) {
  return false;
}

}  // namespace trivane
