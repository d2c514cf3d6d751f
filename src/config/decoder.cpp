#include "config/decoder.h"

#include <algorithm>
#include <span>
#include <vector>

#include "config/config_keywords.h"
#include "config/decode_layout.h"
#include "config/decode_sections.h"
#include "config/decode_tables.h"

namespace trivane {
namespace {

// Circuits listed in the circuit sections.
constexpr std::int32_t kDCircuits = circMaxDigital;
constexpr std::int32_t kKVAACircuits = circMaxAnalog;
constexpr std::int32_t kKVBACircuits = 253;

// What differs between the editions.
struct TEdition {
  std::u16string_view Name;
  std::optional<TCellNumbering> Layout;
  std::int32_t ACircuits;
};

// Whether a text the logic shows (Shown, by entry) is one that Escapes changes.
bool ShowsEscaped(std::span<const std::uint8_t> Shown, std::span<const std::uint8_t> Escapes) {
  for (std::size_t k = 0; k < Shown.size() && k < Escapes.size(); ++k) {
    if (Shown[k] != 0 && Escapes[k] != teNone) return true;
  }
  return false;
}

// "#logic" and its lines.
template <typename TConfig>
std::u16string DecodeLogic(const TEdition& Edition, const TConfig& Config,
                           const TDecodeTables& Tables, bool NoEmpty) {
  std::u16string out(cSectionLogic);
  out += cCrLf;
  if (!Edition.Layout) return out;
  for (std::size_t m = 0; m < Config.Set_Macro.size(); ++m) {
    out += DecodeMacroCell(*Edition.Layout, static_cast<std::int32_t>(m), Config.CellType[m],
                           Config.Set_Macro[m], Tables, NoEmpty);
  }
  return out;
}

template <typename TConfig>
std::u16string DecodeConfig(const TEdition& Edition, std::u16string_view Version, char16_t PCB,
                            const TConfig& Config, bool NoEmpty) {
  std::u16string out(cSectionVersion);
  out += Version;
  out += Edition.Name;
  out += PCB;
  out += cCrLf;
  out += DecodeSettings(Config);

  const TCircuitTables digital{Config.D_CirName, Config.D_CirAlias, Config.D_CirParam, kDCircuits};
  const TCircuitTables analog{Config.A_CirName, Config.A_CirAlias, {}, Edition.ACircuits};
  TCircuitNumbering dNumbers(kDCircuits);
  TCircuitNumbering aNumbers(Edition.ACircuits);
  const TConstTexts setText = ConstTextsOf(Config.Set_Text);
  const std::vector<std::u16string> raw = RenderConstTexts(setText);
  std::vector<std::uint8_t> logicTexts(raw.size(), 0);
  TDecodeTables tables{Config.Param_Cell, setText,  Config.Set_Numer, raw, raw,
                       dNumbers,          aNumbers, logicTexts};

  // The escapes of a text depend on the circuit lines as they are written, and the name of a
  // used circuit without one is known only once the logic has numbered the circuits. So the
  // logic is written first with the texts as they are, and again in the rare case that it
  // shows a text that needs escapes; the numbering is settled by then, so the second pass
  // numbers alike.
  std::u16string logic = DecodeLogic(Edition, Config, tables, NoEmpty);
  dNumbers.Complete();
  aNumbers.Complete();
  const std::vector<std::uint8_t> escapes = AliasEscapes(digital, tables, NoEmpty);
  std::vector<std::u16string> written;
  if (std::any_of(escapes.begin(), escapes.end(), [](std::uint8_t e) { return e != teNone; })) {
    written = EscapeConstTexts(raw, escapes);
    tables.Texts = written;
  }
  if (ShowsEscaped(logicTexts, escapes)) logic = DecodeLogic(Edition, Config, tables, NoEmpty);
  out += logic;
  out += DecodeDCircuits(digital, tables, NoEmpty);
  out += DecodeACircuits(analog, tables, NoEmpty);
  return out;
}

}  // namespace

std::u16string DecodeKVATrivane(std::u16string_view Version, char16_t PCB,
                                const TTrivaneKVAConfig& TrivaneKVAConfig,
                                const TTrivaneKVAText& TrivaneKVAText, bool NoEmpty) {
  const TEdition edition{u"KVA", KVALayout(Version, PCB), kKVAACircuits};
  std::u16string out = DecodeConfig(edition, Version, PCB, TrivaneKVAConfig, NoEmpty);
  // All 128 text variables: the coder takes 7F too, and leaving it out would erase it.
  out += DecodeTexts(TrivaneKVAText.Var_Text, NoEmpty);
  return out;
}

std::u16string DecodeKVBTrivane(std::u16string_view Version, char16_t PCB,
                                const TTrivaneKVBConfig& TrivaneKVBConfig,
                                const TTrivaneKVBVars& TrivaneKVBVars, bool NoEmpty) {
  const TEdition edition{u"KVB", KVBLayout(Version, PCB), kKVBACircuits};
  std::u16string out = DecodeConfig(edition, Version, PCB, TrivaneKVBConfig, NoEmpty);
  out += DecodeTexts(TrivaneKVBVars.Var_Text, NoEmpty);
  out += DecodeNumers(TrivaneKVBVars.Var_Numer);
  return out;
}

}  // namespace trivane
