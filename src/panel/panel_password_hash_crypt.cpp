#include "panel/panel_password_hash.h"

#include <crypt.h>

#include <memory>

namespace trivane {

namespace {

static_assert(kMaxPanelPasswordBytes < CRYPT_MAX_PASSPHRASE_SIZE,
              "the library keeps room for a NUL");

// yescrypt at the library's default cost.
constexpr char kHashPrefix[] = "$y$";

bool HoldsNul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

// Compares without stopping at the first difference, so the time tells nothing about the hash.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

std::optional<std::string> Crypt(std::string_view password, const std::string& setting) {
  if (HoldsNul(password) || password.size() > kMaxPanelPasswordBytes) return std::nullopt;
  const std::string phrase(password);
  // The work area is about 32 KiB: too much for the stack of a server thread.
  auto data = std::make_unique<crypt_data>();
  const char* hash = crypt_rn(phrase.c_str(), setting.c_str(), data.get(), sizeof(crypt_data));
  if (hash == nullptr || hash[0] != '$') return std::nullopt;
  return std::string(hash);
}

}  // namespace

bool PanelPasswordHashAvailable() {
  return true;
}

std::optional<std::string> HashPanelPassword(std::string_view Password) {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // No random bytes given: the library takes them from the operating system.
  if (crypt_gensalt_rn(kHashPrefix, 0, nullptr, 0, setting, sizeof setting) == nullptr) {
    return std::nullopt;
  }
  return Crypt(Password, setting);
}

bool PanelPasswordMatches(std::string_view Password, const std::string& Hash) {
  const auto hash = Crypt(Password, Hash);
  return hash && SameText(*hash, Hash);
}

}  // namespace trivane
