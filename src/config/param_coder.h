#pragma once

// Parameters of a logic element: the text after its pin groups, coded into the element's
// parameter bytes.

#include <cstdint>

#include "config/logic_image.h"
#include "config/logic_line.h"

namespace trivane {

// Codes the parameters in Line.Line, one directly after another, into the parameter bytes of
// element E_idx of macro cell M_idx (from E_idx * SettSpace on). Forms: TXTcpC`text`,
// TXTcpV`hh`, BITScp`digits`, VARcpfC`value`, VARcpfV`hh`, BYTEcp`value`, with side c 0 or 1 and
// position p one hexadecimal digit. A position beyond the element's cell (16 bytes on side 0,
// the 8 of Cnf1 on side 1) is refused with the form's side-or-position error.
//
// With EnOld and MType one of the old analog input codes, number parameters are not stored but
// gathered into a formula text that goes to Cnf1[base] as a constant text.
bool ParamMacro(const TLogicLine& Line, std::uint8_t MType, TLogicImage& Image, std::int32_t M_idx,
                std::int32_t E_idx, bool EnOld);

}  // namespace trivane
