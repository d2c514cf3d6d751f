#pragma once

// The tables of a configuration image that the "#logic", "#dcircuit" and "#acircuit" sections
// code into, seen the same way for both editions, together with the circuit renumbering tables
// that the caller keeps beside the image.

#include <cstdint>
#include <span>

#include "config/records.h"

namespace trivane {

// TextMax constant texts of TextSize bytes each, back to back.
struct TTextPool {
  std::uint8_t* First = nullptr;
  std::int32_t TextSize = 0;
  std::int32_t TextMax = 0;

  std::uint8_t* Entry(std::int32_t Index) const { return First + Index * TextSize; }
};

template <std::size_t Size, std::size_t Count>
TTextPool TextPoolOf(std::array<TByteText<Size>, Count>& Texts) {
  static_assert(sizeof Texts == Size * Count);
  return {reinterpret_cast<std::uint8_t*>(Texts.data()), static_cast<std::int32_t>(Size),
          static_cast<std::int32_t>(Count)};
}

struct TLogicImage {
  std::span<TSetting_Macro> Set_Macro;  // MacroMax cells
  std::span<std::uint8_t> CellType;     // one per cell
  std::span<std::int32_t, 16> Param_Cell;
  TTextPool Set_Text;
  std::span<std::int32_t> Set_Numer;  // NumerMax numbers
  TDCircuitRemap& DCircuitRemap;
  TACircuitRemap& ACircuitRemap;
  bool EnKVB;

  std::int32_t MacroMax() const { return static_cast<std::int32_t>(Set_Macro.size()); }
};

inline TLogicImage LogicImageOf(TTrivaneKVAConfig& Config, TDCircuitRemap& DRemap,
                                TACircuitRemap& ARemap) {
  return {Config.Set_Macro,
          Config.CellType,
          Config.Param_Cell,
          TextPoolOf(Config.Set_Text),
          Config.Set_Numer,
          DRemap,
          ARemap,
          false};
}

inline TLogicImage LogicImageOf(TTrivaneKVBConfig& Config, TDCircuitRemap& DRemap,
                                TACircuitRemap& ARemap) {
  return {Config.Set_Macro,
          Config.CellType,
          Config.Param_Cell,
          TextPoolOf(Config.Set_Text),
          Config.Set_Numer,
          DRemap,
          ARemap,
          true};
}

}  // namespace trivane
