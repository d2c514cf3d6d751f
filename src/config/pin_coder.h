#pragma once

// Pins of a logic element: circuit, option and time bytes of each input and output.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/circuit_remap.h"
#include "config/logic_image.h"
#include "config/logic_line.h"

namespace trivane {

// Writes the pin groups of Line into macro cell M_idx from position E_idx * ConnSpace on:
// analog then digital inputs, analog then digital outputs. A field that is exactly "NULL" keeps
// its position's bytes. The caller has checked that the groups fit the element's positions.
bool ConnMacro(const TLogicLine& Line, TLogicImage& Image, std::int32_t M_idx, std::int32_t E_idx);

// "" gives 0, "d=0" 254, "d=1" 255; "d" and a hexadecimal number 00..FF gives the image circuit
// that the number is renumbered to, allocating the next free one on first use. Anything else,
// or no free circuit: ceNoDCircuit.
bool CalcDCircuit(std::u16string_view Name, TDCircuitRemap& Remap, std::uint8_t& Circ);

// "" gives 0; "a" and a hexadecimal number 00..FF is renumbered into circuits 1..31. Anything
// else, or no free circuit: ceNoACircuit.
bool CalcACircuit(std::u16string_view Name, TACircuitRemap& Remap, std::uint8_t& Circ);

// The option byte and time pair of a digital pin's option text (cePinOption for leftovers,
// and the errors of ScanTimeAndSave).
bool CalcDOption(std::u16string_view Name, std::span<std::int32_t, 16> Param_Cell,
                 std::uint8_t& Option, std::uint8_t& TimeParam);

// Reads "t1;t2" (seconds, "." decimal point, each with an optional leading "-") that starts at
// Pos of Text, removes it, and puts the two times into the time pair (cePinTime, ceNoTimeCell).
bool ScanTimeAndSave(std::u16string& Text, std::size_t Pos, std::span<std::int32_t, 16> Param_Cell,
                     std::uint8_t& TimeParam);

}  // namespace trivane
