#pragma once

// Exit statuses of trivane-cli and how a task's final status maps onto them.

#include "link/task_types.h"

namespace trivane::cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitUsage = 1,      // usage error or a local failure (files)
  kExitNoAnswer = 2,   // the controller did not answer
  kExitNoListen = 2,   // panel: the port cannot be listened on, or the listener has ended
  kExitCommError = 3,  // the answer was refused or not understood
  kExitCodingError = 4,
  kExitRefused = 5,   // the controller is not one the command may act on (version, jumper, edition)
  kExitDatabase = 6,  // the production database cannot be reached, read or written
  kExitBootloader = 7,      // the microcontroller's bootloader run failed
  kExitVerifyMismatch = 8,  // what the controller holds after a write is not what was sent
  kExitDiffers = 9,         // diff: the controller's configuration and the file's differ
};

ExitCode ExitCodeFor(TStatus status);

// True when standard error is a terminal, so a progress bar can be redrawn in place.
bool StderrIsTerminal();

}  // namespace trivane::cli
