/*
 * Reads the host name into a zeroed buffer, leaving room for the terminator; empty on failure.
 */
#include <unistd.h>

#include <array>

#include "panel/machine_name.h"

namespace trivane {

std::string MachineHostName() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return std::string(name.data());
}

}  // namespace trivane
