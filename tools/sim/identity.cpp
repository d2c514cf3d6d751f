/*
 * Builds the identification record from the simulator's options, writing each text field at its
 * fixed width and copying the byte fields as given.
 */
#include "sim/identity.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace trivane::sim {

namespace {

// Byte text of the field's width: cut when longer, zero bytes after it when shorter.
template <std::size_t N>
void PutByteText(std::uint8_t (&field)[N], std::string_view text) {
  // Zeroing first leaves a short text zero-padded: "ab" in a 6-byte field becomes 'a', 'b', 0, 0,
  // 0, 0. A longer text keeps only its first N bytes, with no terminating zero.
  std::memset(field, 0, N);
  const std::size_t n = std::min(N, text.size());
  std::memcpy(field, text.data(), n);
}

}  // namespace

TTrivaneVersion MakeIdentity(const SimOptions& options) {
  TTrivaneVersion v{};
  PutByteText(v.Version, options.version);
  // PCB and Switch take a single character, in their first byte only.
  v.PCB[0] = static_cast<std::uint8_t>(options.pcb);
  v.Switch[0] = static_cast<std::uint8_t>(options.switchLetter);
  PutByteText(v.Realization, options.realization);
  PutByteText(v.Serial, options.serial);
  PutByteText(v.Langue, options.langue);
  std::copy(options.fabSet.begin(), options.fabSet.end(), v.FabSet);
  std::copy(options.fabMac.begin(), options.fabMac.end(), v.FabMac);
  return v;
}

void SetVersionText(TTrivaneVersion& identity, std::string_view version) {
  PutByteText(identity.Version, version);
}

}  // namespace trivane::sim
