#pragma once

// The process's limit on open file descriptors, which bounds how many connections a server can
// hold while the task engine still reaches its controllers.

#include <cstddef>

namespace trivane {

// Raises the soft limit towards Wanted (never above the hard limit, never lowering it) and
// returns the limit now in force.
std::size_t RaiseOpenFileLimit(std::size_t Wanted);

}  // namespace trivane
