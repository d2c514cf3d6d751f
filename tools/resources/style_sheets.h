#pragma once

// The built-in style sheets: "00_css" for the screen, "01_css" for printing.

#include <string>

namespace trivane::resources {

std::string StyleSheet(int number);

}  // namespace trivane::resources
