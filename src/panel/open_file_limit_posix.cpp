/*
 * Raises the soft RLIMIT_NOFILE towards Wanted, capped by the hard limit. An unlimited soft limit
 * is reported as Wanted, and a failed query returns 0.
 */
#include <sys/resource.h>

#include <algorithm>

#include "panel/open_file_limit.h"

namespace trivane {

std::size_t RaiseOpenFileLimit(std::size_t Wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const rlim_t wanted = static_cast<rlim_t>(Wanted);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    // If the raise is refused, the old soft limit is returned.
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? Wanted : static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace trivane
