#include "panel/open_file_limit.h"

namespace trivane {

// Windows has no per-process limit on sockets to raise: handles are bounded only by memory.
std::size_t RaiseOpenFileLimit(std::size_t Wanted) {
  return Wanted;
}

}  // namespace trivane
