/*
 * Decodes std::system's wait status and names the POSIX null device.
 */
#include <sys/wait.h>

#include "support/shell_run.h"

namespace trivane::testing {

int ExitStatusOfSystem(int raw) {
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

const char* NullDevice() {
  return "/dev/null";
}

}  // namespace trivane::testing
