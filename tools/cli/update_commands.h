#pragma once

// Bringing controllers to the carried firmware with the update window's own check and workflows.

#include <optional>
#include <string>

#include "cli/network_commands.h"

namespace trivane::cli {

struct UpdateOptions {
  // Carry a KVA configuration across (decoded, coded again in the current layout, written back).
  bool convert = true;
  // Where KVA configurations are copied before they are cleared; default: the work folder's.
  std::string backupFolder;
  // Replaces both restart waits (10 s KVA, 15 s KVB); only for simulators, a controller needs
  // them.
  std::optional<int> restartWaitMs;
};

// The check, then the workflow of the controller's edition; its messages go to standard error.
// 0 when the update ended with "Aktualizacja zakończona.", 5 when the check refused the
// controller, 4 when the configuration did not code, 2 and 3 for the controller's failures,
// 1 for local ones.
ExitCode RunUpdate(const ConnectionOptions& c, const UpdateOptions& o, CommandStreams io);

}  // namespace trivane::cli
