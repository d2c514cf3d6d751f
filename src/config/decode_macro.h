#pragma once

// One macro cell as "#logic" lines: an element head per instance, its four pin lists with the
// circuits and digital pin modes, and its parameter tokens.

#include <cstdint>
#include <span>
#include <string>

#include "config/decode_tables.h"
#include "config/logic_catalogue.h"
#include "config/macro_record.h"

namespace trivane {

// The lines (each ending in CR LF) of the instances of Element held by macro cell M_Idx. With
// NoEmpty an instance with no connected pin and no parameter token is left out; so is such an
// instance of an old element that has no place in the current layout, whatever NoEmpty says,
// since the coder could not take it back.
std::u16string Decode_MACRO(const TLogicElement& Element, std::int32_t M_Idx,
                            const TSetting_Macro& Macro, const TDecodeTables& Tables, bool NoEmpty);

// The mode text of a digital pin: edge mark, function with its times, negation; empty for 0.
std::u16string Get_DConfig(std::uint8_t Config, std::uint8_t Time,
                           std::span<const std::int32_t, 16> Param_Cell);

// The times of a time pair: Param_Cell entries of the high and the low nibble, in seconds,
// joined by ";"; index 0 is "0".
std::u16string GetTime(std::uint8_t Time, std::span<const std::int32_t, 16> Param_Cell);

}  // namespace trivane
