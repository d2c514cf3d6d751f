// Terminal exchange. Until its CRC-protected frames exist, such tasks end at once as not
// understood, so a caller never waits on them.

#include "link/exchanges.h"

namespace trivane {

void TerminalRun(TTerminalTask& task, Transport&) {
  task.StoreStatus(statResUnkn);
}

}  // namespace trivane
