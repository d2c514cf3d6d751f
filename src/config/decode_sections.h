#pragma once

// The sections of a decoded configuration other than "#logic": "#settings", the circuit
// sections and the variable sections. Each returns its header line and its entry lines, every
// line ending in CR LF.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/byte_fields.h"
#include "config/decode_tables.h"
#include "config/kva_config.h"
#include "config/kvb_config.h"

namespace trivane {

std::u16string DecodeSettings(const TTrivaneKVAConfig& Config);
std::u16string DecodeSettings(const TTrivaneKVBConfig& Config);

// The circuit tables of an image, circuits 1..Listed.
struct TCircuitTables {
  std::span<const TByteText8> Names;
  std::span<const std::uint8_t> Aliases;
  std::span<const std::uint8_t> Params;  // digital circuits only
  std::int32_t Listed;
};

// The TTextEscape bits of each constant text that the "#dcircuit" lines will show as an
// alias, so that every line that shows the text writes it alike. The lines are judged as they
// will be written, unnamed used circuits under their default names, so the logic must have
// numbered the circuits first (Complete).
std::vector<std::uint8_t> AliasEscapes(const TCircuitTables& Digital, const TDecodeTables& Tables,
                                       bool NoEmpty);

// "#dcircuit" and "#acircuit", in the order of the circuits' text numbers; with NoEmpty
// unnamed circuits are left out.
std::u16string DecodeDCircuits(const TCircuitTables& Digital, const TDecodeTables& Tables,
                               bool NoEmpty);
std::u16string DecodeACircuits(const TCircuitTables& Analog, const TDecodeTables& Tables,
                               bool NoEmpty);

// "#text": text variables 00 to Texts.size() - 1; with NoEmpty empty ones are left out.
std::u16string DecodeTexts(std::span<const TByteText256> Texts, bool NoEmpty);

// "#numer": the number variables that are not 0.
std::u16string DecodeNumers(std::span<const std::int32_t> Numers);

}  // namespace trivane
