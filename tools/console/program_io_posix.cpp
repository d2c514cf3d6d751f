/*
 * POSIX arguments already arrive as UTF-8 bytes, and output needs no change.
 */
#include "console/program_io.h"

namespace trivane::console {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void UseByteExactOutput() {}

}  // namespace trivane::console
