#include "workflow/local_time.h"

namespace trivane {

std::tm LocalTime(std::time_t seconds) {
  std::tm local{};
  // The C runtime's own thread-safe form; its arguments are the other way round.
  localtime_s(&local, &seconds);
  return local;
}

}  // namespace trivane
