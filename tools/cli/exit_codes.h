#pragma once

// Runs one engine task to its end from a command-line program: polls like a window's timer and
// draws a progress bar on standard error while a block transfer runs, when that is a terminal.

#include <cstdint>
#include <functional>
#include <iosfwd>

#include "link/comm_task.h"

namespace trivane::cli {

// Exit statuses of trivane-cli.
enum ExitCode : int {
  kExitOk = 0,
  kExitUsage = 1,      // usage error or a local failure (files)
  kExitNoAnswer = 2,   // the controller did not answer
  kExitCommError = 3,  // the answer was refused or not understood
  kExitCodingError = 4,
};

ExitCode ExitCodeFor(TStatus status);

class TaskRunner {
 public:
  TaskRunner(TCommTask& engine, std::ostream& err, bool showProgress);

  // Waits for the final status of `id`; `label` names the transfer on the progress line.
  TStatus Wait(std::int32_t id, const TaskResultRefs& refs, std::string_view label = {});

 private:
  TCommTask& engine_;
  std::ostream& err_;
  bool showProgress_;
};

// True when standard error is a terminal, so a progress bar can be redrawn in place.
bool StderrIsTerminal();

}  // namespace trivane::cli
