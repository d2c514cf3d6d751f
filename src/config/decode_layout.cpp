/*
 * Turns one macro cell of a KVA or KVB image into configuration lines. The Layout functions pick
 * the CellType numbering from the firmware version and board letter. DecodeMacro checks the cell
 * index. DecodeMacroCell then either writes a free cell's line or hands the element found for the
 * code to Decode_MACRO.
 */
#include "config/decode_layout.h"

#include "config/config_keywords.h"
#include "config/decode_macro.h"

namespace trivane {

std::optional<TCellNumbering> KVALayout(std::u16string_view Version, char16_t PCB) {
  if (PCB != u'C' && PCB != u'D') return std::nullopt;
  // Versions compare as texts, character by character: "V4.0.9" sorts before "V4.1.0" and gets the
  // older numbering, while "V4.2.0" gets the current one.
  return Version >= cLayoutVersion ? cnKVA410 : cnKVA40x;
}

std::optional<TCellNumbering> KVBLayout(std::u16string_view Version, char16_t PCB) {
  // KVB has no older numbering, so a version before cLayoutVersion gives no layout whatever the
  // board.
  if (Version < cLayoutVersion || (PCB != u'C' && PCB != u'D' && PCB != u'X')) {
    return std::nullopt;
  }
  return cnKVB410;
}

std::u16string DecodeMacroCell(TCellNumbering Numbering, std::int32_t M_idx, std::uint8_t CellType,
                               const TSetting_Macro& Macro, const TDecodeTables& Tables,
                               bool NoEmpty) {
  if (CellType == 0) {
    if (NoEmpty) return {};
    // With its cell prefix: a line without one would switch the coder to placing every
    // element after it anew, moving the configuration to other cells.
    std::u16string line(u"\tM");
    AppendHex2(line, static_cast<std::uint32_t>(M_idx));
    line += u':';
    line += cLogic_NP.substr(1);
    line += cCrLf;
    return line;
  }
  const TLogicElement* element = FindElementByCode(Numbering, CellType);
  // A code the numbering does not know writes no line, so the cell drops out of the text.
  if (element == nullptr) return {};
  return Decode_MACRO(*element, M_idx, Macro, Tables, NoEmpty);
}

namespace {

template <typename TConfig>
std::u16string DecodeMacro(std::optional<TCellNumbering> Layout, std::int32_t M_idx,
                           const TConfig& Config, const TDecodeTables& Tables, bool NoEmpty) {
  // Without a layout, or with an index outside Set_Macro, nothing is written rather than reading
  // past the cells.
  if (!Layout || M_idx < 0 || static_cast<std::size_t>(M_idx) >= Config.Set_Macro.size()) {
    return {};
  }
  const auto m = static_cast<std::size_t>(M_idx);
  return DecodeMacroCell(*Layout, M_idx, Config.CellType[m], Config.Set_Macro[m], Tables, NoEmpty);
}

}  // namespace

std::u16string DecodeKVAMacro(std::int32_t M_idx, std::u16string_view Version, char16_t PCB,
                              const TTrivaneKVAConfig& Config, const TDecodeTables& Tables,
                              bool NoEmpty) {
  return DecodeMacro(KVALayout(Version, PCB), M_idx, Config, Tables, NoEmpty);
}

std::u16string DecodeKVBMacro(std::int32_t M_idx, std::u16string_view Version, char16_t PCB,
                              const TTrivaneKVBConfig& Config, const TDecodeTables& Tables,
                              bool NoEmpty) {
  return DecodeMacro(KVBLayout(Version, PCB), M_idx, Config, Tables, NoEmpty);
}

}  // namespace trivane
