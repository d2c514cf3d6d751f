/*
 * POSIX build of LocalTime, filling a local std::tm through localtime_r.
 */
#include "workflow/local_time.h"

namespace trivane {

std::tm LocalTime(std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace trivane
