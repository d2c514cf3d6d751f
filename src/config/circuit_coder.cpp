#include "config/circuit_coder.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "config/coder_errors.h"
#include "config/config_keywords.h"
#include "config/constant_pools.h"
#include "config/pin_vocabulary.h"
#include "config/text_fields.h"
#include "images/conversions.h"

namespace trivane {
namespace {

struct TCircuitTables {
  std::u16string_view Key;          // cDCircuit or cACircuit
  std::u16string_view DefaultName;  // followed by two hexadecimal digits
  TCodeError BadNumber;
  std::span<TByteText8> Names;
  std::span<std::uint8_t> Aliases;
  std::span<std::uint8_t> Params;  // empty for analog circuits
  std::span<TDCircuitConn> Conns;
  std::size_t CircuitMax;
};

std::u16string DefaultName(std::u16string_view Stem, std::size_t Circuit) {
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string name(Stem);
  name += kHex[(Circuit >> 4) & 0x0F];
  name += kHex[Circuit & 0x0F];
  return name;
}

// Only circuits still without a name get the default one: a name given by an earlier circuit
// section, or by the configuration an appending coding adds to, is kept.
void NameUnnamedCircuits(const TCircuitTables& T) {
  for (std::size_t i = 1; i <= T.CircuitMax; ++i) {
    if (T.Conns[i - 1].Conn == 0 || T.Names[i][0] != 0) continue;
    StrToArray(DefaultName(T.DefaultName, i), T.Names[i].data(),
               static_cast<std::int32_t>(T.Names[i].size()));
  }
}

// One or two hexadecimal digits 1..CircuitMax and "="; Body receives the rest of the line.
bool ReadCircuitNumber(std::u16string_view Rest, std::size_t CircuitMax, std::int32_t& Number,
                       std::u16string_view& Body) {
  std::u16string head(Rest.substr(0, 3));
  const std::size_t before = head.size();
  if (!GetHexNum(head, Number, 2, true, true, 1, static_cast<std::int32_t>(CircuitMax)) ||
      !CheckAndDelChar(head, u'=', 1)) {
    return false;
  }
  Body = Rest.substr(before - head.size());
  return true;
}

// By the text's circuit number, the image circuit it was renumbered to; 0 when the logic does
// not use it. Made once per section: a section has a line for each circuit, and looking each
// up in the renumbering table made long sections cost the square of their length.
using TImageCircuits = std::array<std::size_t, 256>;

TImageCircuits ImageCircuits(const TCircuitTables& T) {
  TImageCircuits images{};
  // From the top down, so that the first record of a number wins should two hold it.
  for (std::size_t i = T.CircuitMax; i >= 1; --i) {
    if (T.Conns[i - 1].Conn != 0) images[T.Conns[i - 1].Circ] = i;
  }
  return images;
}

bool CodeCircuitMode(std::u16string_view Body, std::uint8_t& Param) {
  const std::u16string_view logic = ParamGet(Body, cOptionQuote);
  const auto l = std::find(CircuitLogicKeywords.begin(), CircuitLogicKeywords.end(), logic);
  if (l == CircuitLogicKeywords.end()) return CodeFail(ceCircuitLogic);
  Param = MakeCirParam(static_cast<std::uint8_t>(l - CircuitLogicKeywords.begin()),
                       CirMultiplier(Param));

  const std::u16string_view mult = ParamGet(Body, cMultiplierQuote);
  const auto x =
      std::find(CircuitMultiplierKeywords.begin(), CircuitMultiplierKeywords.end(), mult);
  if (x != CircuitMultiplierKeywords.end()) {
    Param = MakeCirParam(CirLogic(Param),
                         static_cast<std::uint8_t>(x - CircuitMultiplierKeywords.begin() + 1));
  }
  return true;
}

bool CodeCircuitLine(std::u16string_view Line, const TCircuitTables& T,
                     const TImageCircuits& Images, const TTextPool& Set_Text) {
  if (!Line.starts_with(T.Key)) return CodeFail(ceUnknownSetting);
  std::int32_t number = 0;
  std::u16string_view body;
  if (!ReadCircuitNumber(Line.substr(T.Key.size()), T.CircuitMax, number, body)) {
    return CodeFail(T.BadNumber);
  }
  const std::size_t i = Images[static_cast<std::size_t>(number)];
  if (i == 0) return true;

  const std::u16string_view name = ParamGet(body, cCircuitQuote);
  if (!name.empty()) {
    StrToArray(name, T.Names[i].data(), static_cast<std::int32_t>(T.Names[i].size()));
  }
  const std::u16string_view alias = ParamGet(body, cValueQuote);
  if (!alias.empty() && !CodeConstText(alias, Set_Text, T.Aliases[i])) return false;
  return T.Params.empty() || CodeCircuitMode(body, T.Params[i]);
}

bool CodeCircuits(TConfigText& Settings, const TTextPool& Set_Text, TCircuitTables T) {
  // Every table must have an entry for each circuit number; a smaller one narrows the range.
  T.CircuitMax = std::min({T.CircuitMax, T.Conns.size(), T.Names.size() - 1, T.Aliases.size() - 1});
  if (!T.Params.empty()) T.CircuitMax = std::min(T.CircuitMax, T.Params.size() - 1);
  NameUnnamedCircuits(T);
  const TImageCircuits images = ImageCircuits(T);
  while (!Settings.Empty()) {
    const std::u16string_view line = Settings.FirstLine();
    SetLastLine(line);
    if (line.starts_with(cSectionMark)) return true;
    Settings.DelLine();
    if (!CodeCircuitLine(line, T, images, Set_Text)) return false;
  }
  return true;
}

}  // namespace

bool CodeDCircuit(TConfigText& Settings, const TTextPool& Set_Text, std::span<TByteText8> D_CirName,
                  std::span<std::uint8_t> D_CirParam, std::span<std::uint8_t> D_CirAlias,
                  std::uint8_t CircuitMax, TDCircuitRemap& DCircuitRemap) {
  if (D_CirName.empty() || D_CirAlias.empty() || D_CirParam.empty()) {
    return CodeFail(ceUnknownSetting);
  }
  return CodeCircuits(Settings, Set_Text,
                      {cDCircuit, cDefaultDCircuitName, ceDCircuitNumber, D_CirName, D_CirAlias,
                       D_CirParam, DCircuitRemap.DCircuitConns, CircuitMax});
}

bool CodeACircuit(TConfigText& Settings, const TTextPool& Set_Text, std::span<TByteText8> A_CirName,
                  std::span<std::uint8_t> A_CirAlias, std::uint8_t CircuitMax,
                  TACircuitRemap& ACircuitRemap) {
  if (A_CirName.empty() || A_CirAlias.empty()) return CodeFail(ceUnknownSetting);
  return CodeCircuits(Settings, Set_Text,
                      {cACircuit,
                       cDefaultACircuitName,
                       ceACircuitNumber,
                       A_CirName,
                       A_CirAlias,
                       {},
                       ACircuitRemap.ACircuitConns,
                       CircuitMax});
}

}  // namespace trivane
