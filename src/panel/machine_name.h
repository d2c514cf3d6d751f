#pragma once

// The machine's own host name, under which the panel may be reached too.

#include <string>

namespace trivane {

// Empty when the system does not tell it.
std::string MachineHostName();

}  // namespace trivane
