#pragma once

// The shared constants of an image: constant texts (Set_Text), constant numbers (Set_Numer) and
// the time constants of timed pin options (Param_Cell). Each distinct value is stored once and
// referred to by a 1-based index, so equal constants anywhere in a configuration share an entry.

#include <cstdint>
#include <span>
#include <string_view>

#include "config/logic_image.h"

namespace trivane {

// Idx = 0 for the empty text. Otherwise the 1-based index of the entry whose escaped form
// equals Text (a quote character escaped as "\21", "\22" or "\27" counting as itself), or of
// the first free entry (first byte 0), which receives Text. No free entry:
// ceNoConstText. A text longer than an entry is stored cut and will not match itself later.
bool CodeConstText(std::u16string_view Text, const TTextPool& Set_Text, std::uint8_t& Idx);

// Idx = 0 for 0, which is never stored. Otherwise the 1-based index of the entry holding Numer,
// or of the first entry holding 0, which receives it. No free entry: ceNoConstNumer.
bool CodeConstNumer(std::int32_t Numer, std::span<std::int32_t> Set_Numer, std::uint8_t& Idx);

// Puts the Param_Cell index (1..15) of Value into the high nibble of the time pair Idx when H_L
// is set, into the low nibble otherwise; 0 clears the nibble. All 15 taken by other values:
// ceNoTimeCell. Entry 0 is never used.
bool CodeConstParamCell(std::int32_t Value, bool H_L, std::span<std::int32_t, 16> Param_Cell,
                        std::uint8_t& Idx);

}  // namespace trivane
