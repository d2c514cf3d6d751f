/*
 * Maps a task's final status onto the tool's exit status, and tells whether standard error is a
 * terminal.
 */
#include "cli/exit_codes.h"

#include <unistd.h>

namespace trivane::cli {

ExitCode ExitCodeFor(TStatus status) {
  switch (status) {
    case STATRESOK:
      return kExitOk;
    case statResTimeOut:
      return kExitNoAnswer;
    default:
      return kExitCommError;
  }
}

bool StderrIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

}  // namespace trivane::cli
