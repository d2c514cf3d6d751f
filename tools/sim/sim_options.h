#pragma once

// How a simulated controller is set up: where it listens, which password it accepts, how it
// identifies itself and which faults it starts with.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "link/presets.h"
#include "sim/fault_mode.h"
#include "sim/image_kind.h"

namespace trivane::sim {

struct SimOptions {
  // Loopback by default: the simulator is for tests and demos on the same machine.
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 7080;  // 0 asks for an ephemeral port; SimController::Port() tells it
  std::u16string password = kPresetPassword;

  // Identification record fields. Texts are stored as byte texts of their field width: cut
  // when longer, followed by zero bytes when shorter (so "KVAC" reads back as "KVAC").
  std::string version = "V4.1.0";
  char pcb = 'C';
  char switchLetter = 'A';
  std::string realization = "KVAC";  // the edition is its first three letters: KVA or KVB
  std::string serial = "T0001AAX";
  std::string langue = "PL";
  std::array<std::uint8_t, 6> fabSet{};
  std::array<std::uint8_t, 6> fabMac{0x02, 0x4F, 0x7C, 0x00, 0x00, 0x02};

  // Faults and answer delays in force from the start, by command code.
  std::map<std::uint8_t, FaultMode> faults;
  std::map<std::uint8_t, int> delaysMs;

  // After the update command the controller drops every connection, refuses new ones for
  // restartMs (0 to 600000) and comes back reporting versionAfterUpdate as its version (the
  // version unchanged when empty), as a controller does once it has taken new firmware.
  int restartMs = 3000;
  std::string versionAfterUpdate;

  // Image files: read by SimController::LoadImages, written by SimController::SaveImages.
  // Loading goes in ImageKind order, so KVA settings and texts overlay a flash image.
  std::map<ImageKind, std::string> loadImages;
  std::map<ImageKind, std::string> saveImages;
  // Written by SimController::SaveExpansionModules when not empty: the expansion module records
  // (see ExpansionModulesText).
  std::string saveModules;
};

}  // namespace trivane::sim
