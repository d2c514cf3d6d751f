#pragma once

// What running a program through the system's command interpreter (std::system, popen) differs
// in from system to system.

namespace trivane::testing {

// The status the program exited with; -1 when it did not exit by itself (a signal).
int ExitStatusOfSystem(int raw);

// The device that swallows what is redirected to it ("2>" + NullDevice()).
const char* NullDevice();

}  // namespace trivane::testing
