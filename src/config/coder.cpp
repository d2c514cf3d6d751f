/*
 * Drives one whole coding for either controller edition. CodeTrivane resets the error state and
 * registers the text for line numbering. Unless appending, it clears the images and renumbering
 * tables. It then walks the text line by line and hands each section header to its section coder.
 * Each coder consumes its body lines and stops at the next section mark, leaving that mark for the
 * loop. The overloads of CodeSettingsOf and CodeVariableSection choose the edition's settings and
 * variable sections. The two public functions differ only in their record types and analog circuit
 * limit.
 */
#include "config/coder.h"

#include <cstring>

#include "config/circuit_coder.h"
#include "config/config_keywords.h"
#include "config/config_text.h"
#include "config/logic_compiler.h"
#include "config/logic_image.h"
#include "config/settings_coder.h"
#include "config/variable_coder.h"

namespace trivane {
namespace {

// Highest circuit numbers the circuit sections accept.
constexpr std::uint8_t kDCircuitMax = circMaxDigital;
constexpr std::uint8_t kKVAACircuitMax = circMaxAnalog;
// The KVB edition accepts analog circuits up to 253; KVA is limited to circMaxAnalog.
constexpr std::uint8_t kKVBACircuitMax = 253;

// Highest variable numbers of the variable sections.
constexpr std::int32_t kKVATextMax = 127;
constexpr std::int32_t kKVBTextMax = 63;
constexpr std::int32_t kKVBNumerMax = 63;

bool CodeSettingsOf(TConfigText& Text, TTrivaneKVAConfig& Config) {
  return CodeKVASettings(Text, Config);
}
bool CodeSettingsOf(TConfigText& Text, TTrivaneKVBConfig& Config) {
  return CodeKVBSettings(Text, Config);
}

// KVA has only a text variable section; any other line is ignored by returning true.
bool CodeVariableSection(std::u16string_view Header, TConfigText& Text, TTrivaneKVAText& Vars) {
  return Header.starts_with(cSectionText) ? CodeText(Text, Vars.Var_Text, kKVATextMax) : true;
}

// KVB has text and numeric variable sections; any other line is ignored.
bool CodeVariableSection(std::u16string_view Header, TConfigText& Text, TTrivaneKVBVars& Vars) {
  if (Header.starts_with(cSectionText)) return CodeText(Text, Vars.Var_Text, kKVBTextMax);
  if (Header.starts_with(cSectionNumer)) return CodeNumer(Text, Vars.Var_Numer, kKVBNumerMax);
  return true;
}

template <typename TConfig, typename TVars>
bool CodeTrivane(std::u16string_view Settings, TConfig& Config, TVars& Vars, TDCircuitRemap& DRemap,
                 TACircuitRemap& ARemap, bool Append, bool AutoAlloc, std::uint8_t ACircuitMax) {
  // Reset first, so an empty text reports ceNoSettings rather than an error left by an earlier
  // coding.
  ResetCoderState();
  // Lives until the function returns; its destructor clears the registered text, so lines seen
  // afterwards get no line number.
  const TCodedTextScope numbered(Settings);
  if (Settings.empty()) return CodeFail(ceNoSettings);
  if (!Append) {
    ClearConfigImage(Config);
    std::memset(&Vars, 0, sizeof Vars);
    DRemap = {};
    ARemap = {};
  }

  // Built after the clear, so a fresh coding sees empty images and tables.
  TLogicImage image = LogicImageOf(Config, DRemap, ARemap);
  // One mode for the whole coding: a switch to allocation in one "#logic" section holds for
  // the sections after it.
  bool autoAlloc = AutoAlloc;
  TConfigText text(Settings);
  while (!text.Empty()) {
    const std::u16string_view line = text.FirstLine();
    SetLastLine(line);
    // The header is removed before dispatch, so each section coder starts at its first body line.
    text.DelLine();
    bool ok = true;
    if (line.starts_with(cSectionVersion)) {
      // The version line describes the text; it does not change the coding.
    } else if (line.starts_with(cSectionSettings)) {
      // An appending coding keeps the settings it adds to; the lines are skipped below.
      if (!Append) ok = CodeSettingsOf(text, Config);
    } else if (line.starts_with(cSectionLogic)) {
      ok = CodeLogic(text, image, autoAlloc);
    } else if (line.starts_with(cSectionDCircuit)) {
      ok = CodeDCircuit(text, image.Set_Text, Config.D_CirName, Config.D_CirParam,
                        Config.D_CirAlias, kDCircuitMax, DRemap);
    } else if (line.starts_with(cSectionACircuit)) {
      ok = CodeACircuit(text, image.Set_Text, Config.A_CirName, Config.A_CirAlias, ACircuitMax,
                        ARemap);
    } else {
      // Lines that match no known header arrive here, including the body of a "#settings" section
      // skipped when appending. They are ignored unless they start a variable section.
      ok = CodeVariableSection(line, text, Vars);
    }
    // Coding stops at the first failing section; the sections coded before it stay in the images.
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool CodeKVATrivane(std::u16string_view /*Version*/, char16_t /*PCB*/, std::u16string_view Settings,
                    TTrivaneKVAConfig& TrivaneKVAConfig, TTrivaneKVAText& TrivaneKVAText,
                    TDCircuitRemap& DCircuitRemap, TACircuitRemap& ACircuitRemap, bool Append,
                    bool AutoAlloc) {
  return CodeTrivane(Settings, TrivaneKVAConfig, TrivaneKVAText, DCircuitRemap, ACircuitRemap,
                     Append, AutoAlloc, kKVAACircuitMax);
}

bool CodeKVBTrivane(std::u16string_view /*Version*/, char16_t /*PCB*/, std::u16string_view Settings,
                    TTrivaneKVBConfig& TrivaneKVBConfig, TTrivaneKVBVars& TrivaneKVBVars,
                    TDCircuitRemap& DCircuitRemap, TACircuitRemap& ACircuitRemap, bool Append,
                    bool AutoAlloc) {
  return CodeTrivane(Settings, TrivaneKVBConfig, TrivaneKVBVars, DCircuitRemap, ACircuitRemap,
                     Append, AutoAlloc, kKVBACircuitMax);
}

}  // namespace trivane
