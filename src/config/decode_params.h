#pragma once

// The parameter tokens of a "#logic" line, read from the sixteen parameter bytes of a macro
// cell: Cnf0 then Cnf1 ("side 0", indices 0..15) or Cnf1 alone ("side 1", indices 0..7).

#include <cstdint>
#include <string>

#include "config/decode_tables.h"
#include "config/logic_catalogue.h"
#include "config/macro_record.h"

namespace trivane {

// Each writer appends one token for byte S of its side, with the offset digit O (and the
// scaling digit F of number parameters), or nothing when the byte holds no value. A byte past
// its side, or a constant past its table, writes nothing.
void Param0_As_Text(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S,
                    std::int32_t O, const TDecodeTables& Tables);
void Param1_As_Text(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S,
                    std::int32_t O, const TDecodeTables& Tables);
void Param0_As_Bits(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S,
                    std::int32_t O);
void Param0_As_Var(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S, TFracValue F,
                   std::int32_t O, const TDecodeTables& Tables);
void Param1_As_Var(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S, TFracValue F,
                   std::int32_t O, const TDecodeTables& Tables);
// Written for every byte, 0 included.
void Param0_As_Byte(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S,
                    std::int32_t O);
void Param1_As_Byte(std::u16string& Out, const TSetting_Macro& Macro, std::int32_t S,
                    std::int32_t O);

// The parameter text of instance E_idx of Element: the catalogue's parameter ranges in order,
// position p of a range read from byte E_idx * SettSpace + p with p as its offset digit.
std::u16string DecodeParams(const TLogicElement& Element, std::int32_t E_idx,
                            const TSetting_Macro& Macro, const TDecodeTables& Tables);

}  // namespace trivane
