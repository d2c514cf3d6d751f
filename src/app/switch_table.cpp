/*
 * Finds the tool by a linear search of kSwitches and reads the first argument from argv, which is
 * empty when absent.
 */
#include "app/switch_table.h"

namespace trivane {

std::optional<TTool> FindTool(std::string_view firstArgument) {
  for (const TSwitch& entry : kSwitches) {
    if (entry.Text == firstArgument) return entry.Tool;
  }
  return std::nullopt;
}

std::string_view FirstArgument(int argc, const char* const* argv) {
  // A missing or null argument yields an empty view, which matches no switch.
  if (argc < 2 || argv == nullptr || argv[1] == nullptr) return {};
  return argv[1];
}

}  // namespace trivane
