#pragma once

#include <ostream>

#include "link/task_types.h"

namespace trivane {

// Statuses are bytes; show them by name in test failures.
inline void PrintTo(TStatus s, std::ostream* os) {
  static const char* const kNames[] = {"statFree",       "statWait",    "statProgress",
                                       "statResTimeOut", "statResUnkn", "statResErr",
                                       "STATRESOK"};
  *os << (s <= STATRESOK ? kNames[s] : "status?") << " (" << static_cast<int>(s) << ")";
}

}  // namespace trivane
