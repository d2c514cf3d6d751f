#include "support/shell_run.h"

namespace trivane::testing {

// The command interpreter hands the program's exit code back as it is.
int ExitStatusOfSystem(int raw) {
  return raw;
}

const char* NullDevice() {
  return "NUL";
}

}  // namespace trivane::testing
