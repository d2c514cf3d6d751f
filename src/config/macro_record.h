#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace trivane {

// One macro cell: up to eight input and eight output positions shared by the elements of the
// cell's type, and sixteen parameter bytes (Cnf0 holds 0..7, Cnf1 holds 8..15).
struct TSetting_Macro {
  std::array<std::uint8_t, 8> Inp_Config;   // option byte of each input
  std::array<std::uint8_t, 8> Inp_Circuit;  // circuit byte of each input
  std::array<std::uint8_t, 8> Inp_Time;     // time pair of each input
  std::array<std::uint8_t, 8> Out_Config;
  std::array<std::uint8_t, 8> Out_Circuit;
  std::array<std::uint8_t, 8> Out_Time;
  std::array<std::uint8_t, 8> Cnf0;
  std::array<std::uint8_t, 8> Cnf1;
};

static_assert(std::is_trivially_copyable_v<TSetting_Macro>);
static_assert(std::is_standard_layout_v<TSetting_Macro>);
static_assert(sizeof(TSetting_Macro) == 64);
static_assert(offsetof(TSetting_Macro, Inp_Config) == 0);
static_assert(offsetof(TSetting_Macro, Inp_Circuit) == 8);
static_assert(offsetof(TSetting_Macro, Inp_Time) == 16);
static_assert(offsetof(TSetting_Macro, Out_Config) == 24);
static_assert(offsetof(TSetting_Macro, Out_Circuit) == 32);
static_assert(offsetof(TSetting_Macro, Out_Time) == 40);
static_assert(offsetof(TSetting_Macro, Cnf0) == 48);
static_assert(offsetof(TSetting_Macro, Cnf1) == 56);

}  // namespace trivane
