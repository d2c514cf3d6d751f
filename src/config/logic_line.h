#pragma once

// The working state of one "#logic" line while the compiler places it and the pin and
// parameter coders write it.

#include <cstdint>
#include <string>

namespace trivane {

struct TLogicLine {
  std::u16string Line;  // after ScanIOMacro: the parameter text
  std::int32_t M_idx = 0;
  std::int32_t E_idx = 0;
  std::int32_t Idx = 0;  // instance number of the line
  std::uint8_t Multi = 1;
  std::uint8_t ConnSpace = 1;
  std::uint8_t SettSpace = 1;
  // The template of the element the line names: its pin lists bound the pin groups.
  std::u16string_view Template;
  // Contents of the pin groups without their brackets, and their field counts.
  std::u16string CircDI, CircDO, CircAI, CircAO;
  std::int32_t CountDI = 0, CountDO = 0, CountAI = 0, CountAO = 0;
};

}  // namespace trivane
