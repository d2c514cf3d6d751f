#pragma once

// What the factory tests share: the throwaway production database (support/test_db.h) and a
// bootloader simulator on a pseudo-terminal without line pacing.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bootsim/boot_simulator.h"
#include "factory/production_db.h"
#include "support/test_db.h"

namespace trivane::testing {

// Product IDs the bootloader answers for the two boards.
inline constexpr std::uint16_t kProductF101 = 0x0410;
inline constexpr std::uint16_t kProductF405 = 0x0413;

// A started simulator of a board's bootloader, at full speed; null when no pty could be opened.
inline std::unique_ptr<bootsim::BootSimulator> StartBootSim(std::uint16_t productId) {
  bootsim::BootSimOptions options;
  options.ProductId = productId;
  options.Pacing = false;
  auto sim = std::make_unique<bootsim::BootSimulator>(options);
  if (!sim->Start()) return nullptr;
  return sim;
}

}  // namespace trivane::testing
