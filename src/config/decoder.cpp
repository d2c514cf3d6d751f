#include "config/decoder.h"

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
  TDecodeTables tables{Config.Param_Cell, setText, Config.Set_Numer, raw, raw, dNumbers, aNumbers};
  const std::vector<std::u16string> written =
      EscapeConstTexts(raw, AliasEscapes(digital, tables, NoEmpty));
  tables.Texts = written;

  out += cSectionLogic;
  out += cCrLf;
  if (Edition.Layout) {
    for (std::size_t m = 0; m < Config.Set_Macro.size(); ++m) {
      out += DecodeMacroCell(*Edition.Layout, static_cast<std::int32_t>(m), Config.CellType[m],
                             Config.Set_Macro[m], tables, NoEmpty);
    }
  }
  dNumbers.Complete();
  aNumbers.Complete();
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
