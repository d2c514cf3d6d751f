#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <utility>

#include "config/config_keywords.h"
#include "config/decode_sections.h"
#include "config/encodings.h"
#include "config/pin_vocabulary.h"
#include "config/text_fields.h"
#include "images/conversions.h"

namespace trivane {
namespace {

// What one circuit line shows, before its quote characters are escaped.
struct TCircuitLine {
  std::u16string Name;
  std::int32_t Alias = -1;         // constant text index, -1 for none
  std::u16string_view AliasText;   // into the tables' raw texts
  std::u16string_view Logic;       // digital only; empty when not written
  std::u16string_view Multiplier;  // digital only; empty when not written
};

// The constant text index of image circuit Image's alias; -1 for none.
std::int32_t AliasIndex(const TCircuitTables& T, std::int32_t Image) {
  if (Image <= 0 || static_cast<std::size_t>(Image) >= T.Aliases.size()) return -1;
  const std::uint8_t ref = T.Aliases[static_cast<std::size_t>(Image)];
  return ref == refNone ? -1 : RefToIndex(ref);
}

TCircuitLine ReadCircuit(const TCircuitTables& T, std::int32_t Image, const TDecodeTables& Tables,
                         bool Digital) {
  TCircuitLine line;
  if (Image <= 0) return line;
  const auto c = static_cast<std::size_t>(Image);
  if (c < T.Names.size()) line.Name = CharNToString(T.Names[c].data(), T.Names[c].size());
  const std::int32_t alias = AliasIndex(T, Image);
  if (alias >= 0) {
    line.AliasText = RawConstantText(Tables, alias);
    if (!line.AliasText.empty()) line.Alias = alias;
  }
  if (Digital && c < T.Params.size()) {
    const std::uint8_t logic = CirLogic(T.Params[c]);
    const std::uint8_t mult = CirMultiplier(T.Params[c]);
    if (logic < CircuitLogicKeywords.size()) line.Logic = CircuitLogicKeywords[logic];
    if (mult > cirMultNone && mult <= cirMultMax) {
      line.Multiplier = CircuitMultiplierKeywords[mult - 1];
    }
  }
  return line;
}

// Name, alias, logic and multiplier as the line writes them after the "=".
void AppendBody(std::u16string& Out, const TCircuitLine& Line, std::u16string_view Name,
                std::u16string_view Alias) {
  Out += cCircuitQuote;
  Out += Name;
  Out += cCircuitQuote;
  if (Line.Alias >= 0) {
    Out += u' ';
    Out += cValueQuote;
    Out += Alias;
    Out += cValueQuote;
  }
  if (!Line.Logic.empty()) {
    Out += u' ';
    Out += cOptionQuote;
    Out += Line.Logic;
    Out += cOptionQuote;
  }
  if (!Line.Multiplier.empty()) {
    Out += u' ';
    Out += cMultiplierQuote;
    Out += Line.Multiplier;
    Out += cMultiplierQuote;
  }
}

std::u16string Body(const TCircuitLine& Line, std::u16string_view Name, std::u16string_view Alias) {
  std::u16string body;
  AppendBody(body, Line, Name, Alias);
  return body;
}

// Whether the coder, reading the word between the body's first two Quote characters, would
// take another value than Written (or a keyword where nothing is written).
template <std::size_t N>
bool Misread(std::u16string_view Body, char16_t Quote, std::u16string_view Written,
             const std::array<std::u16string_view, N>& Keywords) {
  const std::u16string_view read = ParamGet(Body, Quote);
  if (!Written.empty()) return read != Written;
  return std::find(Keywords.begin(), Keywords.end(), read) != Keywords.end();
}

// The quote characters a digital circuit line must not show unescaped: those at which the
// coder would misread the logic or the multiplier. Names and aliases that do not clash are left
// as they are, so lines that already code back stay unchanged.
std::u16string Clashing(const TCircuitLine& Line, std::u16string_view Name,
                        std::u16string_view Alias) {
  // Without a quote character of their own, the name and the alias cannot clash: most lines.
  constexpr std::u16string_view kQuotes = u"'!";
  if (Name.find_first_of(kQuotes) == std::u16string_view::npos &&
      Alias.find_first_of(kQuotes) == std::u16string_view::npos) {
    return {};
  }
  const std::u16string body = Body(Line, Name, Alias);
  std::u16string chars;
  if (Misread(body, cOptionQuote, Line.Logic, CircuitLogicKeywords)) chars += cOptionQuote;
  if (Misread(body, cMultiplierQuote, Line.Multiplier, CircuitMultiplierKeywords)) {
    chars += cMultiplierQuote;
  }
  return chars;
}

// A circuit the logic uses but no name was given (its text had no circuit section) gets the
// name that coding this text will give it, so that the text codes to what it shows.
void NameIfUsed(TCircuitLine& Line, const TCircuitNumbering& Numbers, std::int32_t Text,
                std::u16string_view DefaultName) {
  if (!Line.Name.empty() || !Numbers.Used(Text)) return;
  Line.Name = DefaultName;
  AppendHex2(Line.Name, static_cast<std::uint32_t>(Text));
}

bool Shown(const TCircuitLine& Line, bool NoEmpty) {
  return !NoEmpty || !Line.Name.empty();
}

// The line of text circuit Text as it is written, with the name coding will give it.
TCircuitLine WrittenLine(const TCircuitTables& T, const TCircuitNumbering& Numbers,
                         std::int32_t Text, const TDecodeTables& Tables, bool Digital) {
  TCircuitLine line = ReadCircuit(T, Numbers.ImageOf(Text), Tables, Digital);
  NameIfUsed(line, Numbers, Text, Digital ? cDefaultDCircuitName : cDefaultACircuitName);
  return line;
}

// The name ends at the first '"', wherever it stands.
std::u16string NameText(const TCircuitLine& Line) {
  return EscapeChars(Line.Name, u"\"");
}

std::u16string_view AliasText(const TCircuitLine& Line, const TDecodeTables& Tables) {
  return Line.Alias >= 0 ? std::u16string_view(ConstantText(Tables, Line.Alias))
                         : std::u16string_view();
}

void AppendLine(std::u16string& Out, std::u16string_view Key, std::int32_t Text,
                const TCircuitLine& Line, std::u16string_view Name, std::u16string_view Alias) {
  Out += Key;
  AppendHex2(Out, static_cast<std::uint32_t>(Text));
  Out += u'=';
  AppendBody(Out, Line, Name, Alias);
  Out += cCrLf;
}

}  // namespace

std::vector<std::uint8_t> AliasEscapes(const TCircuitTables& Digital, const TDecodeTables& Tables,
                                       bool NoEmpty) {
  // By written text, not by entry: the coder shares an entry only between equal written forms,
  // so equal texts must be written alike whichever entry holds them.
  std::map<std::u16string, std::uint8_t> byText;
  for (std::int32_t t = 1; t <= Digital.Listed; ++t) {
    // Only a quote character of the alias can need an escape, and most aliases have none.
    const std::int32_t alias = AliasIndex(Digital, Tables.DNumbers.ImageOf(t));
    if (RawConstantText(Tables, alias).find_first_of(u"'!") == std::u16string::npos) continue;
    // The line as DecodeDCircuits writes it: with NoEmpty a used circuit without a name is
    // shown only under the name coding gives it, and its alias must be escaped all the same.
    const TCircuitLine line = WrittenLine(Digital, Tables.DNumbers, t, Tables, true);
    if (!Shown(line, NoEmpty)) continue;
    // Only what the alias itself clashes at: the name is taken as escaped in full.
    const std::u16string chars = Clashing(line, EscapeChars(line.Name, u"\"'!"), line.AliasText);
    for (const char16_t q : chars) {
      if (line.AliasText.find(q) == std::u16string::npos) continue;
      byText[std::u16string(line.AliasText)] |= q == cOptionQuote ? teApostrophe : teExclamation;
    }
  }
  std::vector<std::uint8_t> escapes(static_cast<std::size_t>(std::max(Tables.Set_Text.TextMax, 0)),
                                    teNone);
  if (byText.empty()) return escapes;
  for (std::size_t k = 0; k < escapes.size(); ++k) {
    const auto found = byText.find(RawConstantText(Tables, static_cast<std::int32_t>(k)));
    if (found != byText.end()) escapes[k] = found->second;
  }
  return escapes;
}

std::u16string DecodeDCircuits(const TCircuitTables& Digital, const TDecodeTables& Tables,
                               bool NoEmpty) {
  std::u16string out(cSectionDCircuit);
  out += cCrLf;
  for (std::int32_t t = 1; t <= Digital.Listed; ++t) {
    const TCircuitLine line = WrittenLine(Digital, Tables.DNumbers, t, Tables, true);
    if (!Shown(line, NoEmpty)) continue;
    // The alias is written as everywhere else, AliasEscapes having escaped what of it clashes;
    // what still clashes is in the name.
    const std::u16string_view alias = AliasText(line, Tables);
    std::u16string name = NameText(line);
    const std::u16string clashing = Clashing(line, name, alias);
    if (!clashing.empty()) name = EscapeChars(std::move(name), clashing);
    AppendLine(out, cDCircuit, t, line, name, alias);
  }
  return out;
}

std::u16string DecodeACircuits(const TCircuitTables& Analog, const TDecodeTables& Tables,
                               bool NoEmpty) {
  std::u16string out(cSectionACircuit);
  out += cCrLf;
  for (std::int32_t t = 1; t <= Analog.Listed; ++t) {
    const TCircuitLine line = WrittenLine(Analog, Tables.ANumbers, t, Tables, false);
    if (!Shown(line, NoEmpty)) continue;
    AppendLine(out, cACircuit, t, line, NameText(line), AliasText(line, Tables));
  }
  return out;
}

}  // namespace trivane
