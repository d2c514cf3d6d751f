#pragma once

// The "#dcircuit" and "#acircuit" sections: names, aliases, logic and multiplier of the
// circuits that the "#logic" lines use. Lines name circuits by the numbers of the text
// configuration; the renumbering tables lead to the image's circuits.

#include <cstdint>
#include <span>

#include "config/circuit_remap.h"
#include "config/config_text.h"
#include "config/logic_image.h"

namespace trivane {

// Called after the "#dcircuit" header. Circuits in use that have no name yet are first named
// "temp_D" and their number in two hexadecimal digits. Then lines TAB "dcirc_" hh "=" with the
// name between double quotes, the alias between backquotes, the logic (AND, OR, XOR, required)
// between apostrophes and the multiplier (X2 .. X64) between "!". Lines for circuits the logic
// does not use are skipped. Errors: ceUnknownSetting, ceDCircuitNumber, ceNoConstText,
// ceCircuitLogic.
bool CodeDCircuit(TConfigText& Settings, const TTextPool& Set_Text, std::span<TByteText8> D_CirName,
                  std::span<std::uint8_t> D_CirParam, std::span<std::uint8_t> D_CirAlias,
                  std::uint8_t CircuitMax, TDCircuitRemap& DCircuitRemap);

// As CodeDCircuit for TAB "acirc_" lines with name and alias only; default names "temp_A".
// Errors: ceUnknownSetting, ceACircuitNumber, ceNoConstText.
bool CodeACircuit(TConfigText& Settings, const TTextPool& Set_Text, std::span<TByteText8> A_CirName,
                  std::span<std::uint8_t> A_CirAlias, std::uint8_t CircuitMax,
                  TACircuitRemap& ACircuitRemap);

}  // namespace trivane
