#pragma once

#include <cstddef>
#include <cstdint>

namespace trivane {

// Identification record answered by the version command. Characters are single bytes without a
// terminator; FabSet and FabMac are factory data that the tool does not interpret.
struct TTrivaneVersion {
  std::uint8_t Version[6];      // firmware version text, e.g. "V4.1.0"
  std::uint8_t PCB[1];          // board variant letter
  std::uint8_t Switch[1];       // option letter
  std::uint8_t Realization[8];  // begins with the edition name "KVA" or "KVB"
  std::uint8_t Serial[8];
  std::uint8_t Langue[2];
  std::uint8_t FabSet[6];
  std::uint8_t FabMac[6];
};

static_assert(sizeof(TTrivaneVersion) == 38);
static_assert(offsetof(TTrivaneVersion, Version) == 0);
static_assert(offsetof(TTrivaneVersion, PCB) == 6);
static_assert(offsetof(TTrivaneVersion, Switch) == 7);
static_assert(offsetof(TTrivaneVersion, Realization) == 8);
static_assert(offsetof(TTrivaneVersion, Serial) == 16);
static_assert(offsetof(TTrivaneVersion, Langue) == 24);
static_assert(offsetof(TTrivaneVersion, FabSet) == 26);
static_assert(offsetof(TTrivaneVersion, FabMac) == 32);

}  // namespace trivane
