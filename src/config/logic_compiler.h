#pragma once

// The "#logic" section: each line names an element and its instance, chooses a macro cell and
// a position in it, and hands the pins and parameters to the pin and parameter coders.

#include <cstdint>

#include "config/config_text.h"
#include "config/logic_image.h"
#include "config/logic_line.h"

namespace trivane {

// Called after the "#logic" header has been consumed; codes lines until one that begins with
// "#" (left in place) or the end of the text. A line without a macro cell prefix sets
// AutoAlloc, which then holds for the rest of the caller's coding: with it, elements are placed
// by allocation and prefixes are ignored. The first error ends the section with LastInfo set;
// what the failing line already wrote stays written.
bool CodeLogic(TConfigText& Settings, TLogicImage& Image, bool& AutoAlloc);

// ---- Macro cell table, scanned from cell 0 upwards ----

// Restarts the search (F_idx := 0) and continues as FindNextMacro.
bool FindFirstMacro(const TLogicImage& Image, std::uint8_t MType, std::int32_t& Idx,
                    std::int32_t& F_idx);

// The first cell from F_idx on whose CellType is MType; F_idx moves past it.
bool FindNextMacro(const TLogicImage& Image, std::uint8_t MType, std::int32_t& Idx,
                   std::int32_t& F_idx);

// Takes the first free cell for MType. With OnlyOne, fails when a cell of MType exists.
bool AllocMacro(TLogicImage& Image, std::uint8_t MType, std::int32_t& Idx, bool OnlyOne);

// Accepts cell Idx when it holds MType or is free (and then gives it MType).
bool TestOrAllocMacro(TLogicImage& Image, std::uint8_t MType, std::int32_t Idx);

// True when none of the positions the element's pin groups would use has a circuit.
bool TestConnMacro(const TLogicImage& Image, const TLogicLine& Line, std::int32_t M_idx,
                   std::int32_t E_idx);

// Cuts the four pin groups out of Line.Line and counts their fields; what stays is the
// parameter text.
void ScanIOMacro(TLogicLine& Line);

}  // namespace trivane
