#pragma once

// The calendar time of the machine's own time zone, which stamps file names and serial numbers.

#include <ctime>

namespace trivane {

// The broken-down local time of `seconds`; thread-safe, unlike std::localtime.
std::tm LocalTime(std::time_t seconds);

}  // namespace trivane
