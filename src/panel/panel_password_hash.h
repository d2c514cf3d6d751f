#pragma once

// Salted password hashes in the crypt(3) form ("$y$..."): the one place that knows which
// library computes them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trivane {

// The longest password the hash takes, in bytes.
inline constexpr std::size_t kMaxPanelPasswordBytes = 511;

// False where no hash library is built in: no hash is made and none matches.
bool PanelPasswordHashAvailable();

// A new hash of Password with a fresh random salt; nothing when the library fails, the password is
// too long or holds a NUL character, which the library would cut it at.
std::optional<std::string> HashPanelPassword(std::string_view Password);

// True when Password hashes to Hash under Hash's own method and salt.
bool PanelPasswordMatches(std::string_view Password, const std::string& Hash);

}  // namespace trivane
