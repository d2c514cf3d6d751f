#pragma once

// Which CellType numbering an image's macro cells follow, chosen by the controller's firmware
// version and board letter, and the lines of one macro cell in that numbering.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/decode_tables.h"
#include "config/kva_config.h"
#include "config/kvb_config.h"
#include "config/logic_catalogue.h"

namespace trivane {

// The first version of the current numbering; versions are compared as plain texts.
inline constexpr std::u16string_view cLayoutVersion = u"V4.1.0";

// KVA: boards C and D, the current numbering from V4.1.0 on and the older one before. KVB:
// boards C, D and X from V4.1.0 on. Nothing for any other board or generation.
std::optional<TCellNumbering> KVALayout(std::u16string_view Version, char16_t PCB);
std::optional<TCellNumbering> KVBLayout(std::u16string_view Version, char16_t PCB);

// The lines of macro cell M_idx: "Mhh:---" for a free cell (left out with NoEmpty), nothing for a
// code the numbering does not have, otherwise the element's instances (Decode_MACRO).
std::u16string DecodeMacroCell(TCellNumbering Numbering, std::int32_t M_idx, std::uint8_t CellType,
                               const TSetting_Macro& Macro, const TDecodeTables& Tables,
                               bool NoEmpty);

// DecodeKVAMacro and DecodeKVBMacro: the layout choice, then the cell; nothing without a
// layout.
std::u16string DecodeKVAMacro(std::int32_t M_idx, std::u16string_view Version, char16_t PCB,
                              const TTrivaneKVAConfig& Config, const TDecodeTables& Tables,
                              bool NoEmpty);
std::u16string DecodeKVBMacro(std::int32_t M_idx, std::u16string_view Version, char16_t PCB,
                              const TTrivaneKVBConfig& Config, const TDecodeTables& Tables,
                              bool NoEmpty);

}  // namespace trivane
