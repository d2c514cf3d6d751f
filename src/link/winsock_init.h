#pragma once

// Winsock must be started once per process before its first call; the layers that use sockets
// on Windows ask for it here instead of each starting it themselves.

namespace trivane {

// True when Winsock 2.2 is available; starts it on the first call (thread-safe) and leaves it
// running until the process ends.
bool EnsureWinsock();

}  // namespace trivane
