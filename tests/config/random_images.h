#pragma once

// Seeded random images for the decoder's round-trip and robustness tests.
//
// RandomShapedImage builds an image as the coder could have: valid CellType codes of the
// numbering, circuits only on pins (digital 1..253 and the constants, at most 31 analog
// circuits), names (or none, some of those still with an alias and a mode, as a controller's
// image may have), logic and aliases only for circuits the logic uses. Everything else
// is random: options and times (NULL pins too), all parameter bytes, the constant tables, texts
// with every byte value and texts built around the quote characters of the language, settings
// and variables. RandomBytes fills an image with anything at all.

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/logic_catalogue.h"
#include "config/records.h"

namespace trivane::testing {

using Random = std::mt19937;

inline std::uint32_t Pick(Random& r, std::uint32_t n) {
  return static_cast<std::uint32_t>(r() % n);
}

// Values with every magnitude and sign, small ones more often.
inline std::int32_t RandomInt(Random& r) {
  switch (Pick(r, 4)) {
    case 0:
      return static_cast<std::int32_t>(Pick(r, 200)) - 100;
    case 1:
      return static_cast<std::int32_t>(Pick(r, 100000));
    case 2:
      return static_cast<std::int32_t>(r() >> Pick(r, 32));
    default:
      return static_cast<std::int32_t>(r());
  }
}

// A byte text: empty, cut short or filling the field without terminator, any byte value.
template <std::size_t N>
void RandomText(Random& r, std::array<std::uint8_t, N>& field, bool nonEmpty = false) {
  field.fill(0);
  std::size_t length = Pick(r, 3) == 0 ? N : Pick(r, static_cast<std::uint32_t>(N) + 1);
  if (nonEmpty && length == 0) length = 1;
  for (std::size_t i = 0; i < length; ++i) {
    field[i] = static_cast<std::uint8_t>(1 + Pick(r, 255));
  }
}

// A text made of the characters and words that a configuration line is split at: quotes of
// every kind, circuit logic and multiplier keywords, and a plain letter or any byte between.
template <std::size_t N>
void RandomQuotedText(Random& r, std::array<std::uint8_t, N>& field) {
  static constexpr std::string_view kPieces[] = {"'", "!", "\"", "`", "OR", "X4", "AND", "a", "b"};
  field.fill(0);
  const std::size_t length = 1 + Pick(r, static_cast<std::uint32_t>(N));
  std::size_t at = 0;
  while (at < length) {
    const std::uint32_t k = Pick(r, std::size(kPieces) + 1);
    if (k == std::size(kPieces)) {
      field[at++] = static_cast<std::uint8_t>(1 + Pick(r, 255));
      continue;
    }
    for (const char c : kPieces[k]) {
      if (at < length) field[at++] = static_cast<std::uint8_t>(c);
    }
  }
}

// Half the texts of a table are quote-laden; a text shared by an alias and a parameter is
// where the quotes matter.
template <std::size_t N>
void RandomConstText(Random& r, std::array<std::uint8_t, N>& field, bool nonEmpty = false) {
  if (Pick(r, 2) == 0) {
    RandomQuotedText(r, field);
  } else {
    RandomText(r, field, nonEmpty);
  }
}

template <typename T>
void RandomBytes(Random& r, T& record) {
  auto* p = reinterpret_cast<std::uint8_t*>(&record);
  for (std::size_t i = 0; i < sizeof record; ++i) p[i] = static_cast<std::uint8_t>(r());
}

// Kinds of the eight input and output slots of one instance, from the template's pin lists. A
// NULL pin has no circuit but a mode byte.
enum TSlotKind : std::uint8_t { skNone, skDigital, skAnalog, skDigitalNull };

struct TSlotKinds {
  std::array<TSlotKind, 8> In{};
  std::array<TSlotKind, 8> Out{};
};

inline std::vector<std::u16string_view> PinLabels(std::u16string_view t, char16_t open,
                                                  char16_t close) {
  std::vector<std::u16string_view> labels;
  const std::size_t a = t.find(open);
  const std::size_t b = t.find(close);
  if (a == std::u16string_view::npos || b == std::u16string_view::npos || a > b) return labels;
  std::u16string_view list = t.substr(a + 1, b - a - 1);
  while (!list.empty()) {
    const std::size_t comma = list.find(u',');
    labels.push_back(list.substr(0, comma));
    if (comma == std::u16string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return labels;
}

inline TSlotKinds SlotKinds(const TLogicElement& e) {
  TSlotKinds kinds;
  const std::int32_t multi = ElementMulti(e);
  auto place = [&](std::array<TSlotKind, 8>& slots, char16_t ao, char16_t ac, char16_t dopen,
                   char16_t dclose) {
    for (std::int32_t i = 0; i < multi; ++i) {
      std::size_t k = static_cast<std::size_t>(i) * e.ConnSpace;
      for (const auto label : PinLabels(e.Template, ao, ac)) {
        if (label != u"NULL" && k < 8) slots[k] = skAnalog;
        ++k;
      }
      for (const auto label : PinLabels(e.Template, dopen, dclose)) {
        if (k < 8) slots[k] = label == u"NULL" ? skDigitalNull : skDigital;
        ++k;
      }
    }
  };
  place(kinds.In, u'{', u'}', u'(', u')');
  place(kinds.Out, u'<', u'>', u'[', u']');
  return kinds;
}

inline std::uint8_t RandomOption(Random& r) {
  constexpr std::uint8_t kEdges[] = {0x00, 0x02, 0x06, 0x0A, 0x0E};
  return static_cast<std::uint8_t>(kEdges[Pick(r, 5)] | (Pick(r, 16) << 4) | Pick(r, 2));
}

template <typename TConfig>
void RandomSettings(Random& r, TConfig& c) {
  for (auto& ip : c.IP) RandomBytes(r, ip);
  RandomBytes(r, c.MAC);
  RandomText(r, c.NETNAME);
  for (auto& t : c.Text16) RandomText(r, t);
  for (auto& t : c.Text32) RandomText(r, t);
  for (auto& n : c.Numer16) n = static_cast<std::uint16_t>(r());
  for (auto& n : c.Numer8) n = static_cast<std::uint8_t>(r());
  c.Bits[0] = static_cast<std::uint8_t>(r());
}

// A shaped image of the numbering (cnKVA410 or cnKVB410) with circuits numbered in any order.
template <typename TConfig>
void RandomShapedImage(Random& r, TCellNumbering numbering, std::int32_t analogMax, TConfig& c) {
  ClearConfigImage(c);
  RandomSettings(r, c);
  std::vector<std::uint8_t> codes;
  for (const TLogicElement& e : LogicCatalogue) {
    if (ElementCode(e, numbering) != 0) codes.push_back(ElementCode(e, numbering));
  }
  for (std::size_t j = 1; j < c.Param_Cell.size(); ++j) {
    c.Param_Cell[j] = Pick(r, 3) == 0 ? 0 : RandomInt(r);
  }
  for (auto& t : c.Set_Text) RandomConstText(r, t);
  for (auto& n : c.Set_Numer) n = Pick(r, 4) == 0 ? 0 : RandomInt(r);

  // At most 31 analog circuits, anywhere in the numbers the edition has.
  std::vector<std::uint8_t> analog;
  for (int k = 0; k < 31; ++k) analog.push_back(static_cast<std::uint8_t>(1 + Pick(r, analogMax)));
  std::set<std::uint8_t> usedD;
  std::set<std::uint8_t> usedA;
  const std::uint32_t density = 1 + Pick(r, 6);  // how many pins are connected
  for (std::size_t m = 0; m < c.Set_Macro.size(); ++m) {
    TSetting_Macro& macro = c.Set_Macro[m];
    RandomBytes(r, macro);
    c.CellType[m] = Pick(r, 5) == 0 ? 0 : codes[Pick(r, static_cast<std::uint32_t>(codes.size()))];
    const TLogicElement* e = FindElementByCode(numbering, c.CellType[m]);
    const TSlotKinds kinds = e ? SlotKinds(*e) : TSlotKinds{};
    auto circuit = [&](TSlotKind kind, std::uint8_t& code) {
      // No pin, or a NULL pin: the byte stays random, and nothing may read it as a circuit.
      if (kind == skNone || kind == skDigitalNull) return;
      if (Pick(r, 8) >= density) {
        code = 0;
      } else if (kind == skAnalog) {
        code = analog[Pick(r, 31)];
        usedA.insert(code);
      } else if (kind == skDigital) {
        const std::uint32_t pick = Pick(r, 10);
        code = pick == 0 ? 254 : pick == 1 ? 255 : static_cast<std::uint8_t>(1 + Pick(r, 253));
        if (code <= 253) usedD.insert(code);
      }
    };
    for (std::size_t s = 0; s < 8; ++s) {
      circuit(kinds.In[s], macro.Inp_Circuit[s]);
      circuit(kinds.Out[s], macro.Out_Circuit[s]);
      macro.Inp_Config[s] = RandomOption(r);
      macro.Out_Config[s] = RandomOption(r);
    }
  }
  for (std::size_t i = 0; i < c.D_CirName.size(); ++i) {
    const bool used = usedD.count(static_cast<std::uint8_t>(i)) != 0 && i <= 253;
    if (!used) continue;
    // A text without circuit lines leaves the circuits its logic uses unnamed; an image read
    // from a controller may also hold an alias and a mode for such a circuit.
    const std::uint32_t naming = Pick(r, 6);
    if (naming == 0) continue;
    if (naming != 1) RandomConstText(r, c.D_CirName[i], true);
    c.D_CirParam[i] = static_cast<std::uint8_t>(Pick(r, 3) | (Pick(r, 16) << 4));
    c.D_CirAlias[i] = static_cast<std::uint8_t>(Pick(r, 2) == 0 ? 0 : r());
  }
  for (std::size_t i = 0; i < c.A_CirName.size(); ++i) {
    if (usedA.count(static_cast<std::uint8_t>(i)) == 0) continue;
    const std::uint32_t naming = Pick(r, 6);
    if (naming == 0) continue;
    if (naming != 1) RandomConstText(r, c.A_CirName[i], true);
    c.A_CirAlias[i] = static_cast<std::uint8_t>(Pick(r, 2) == 0 ? 0 : r());
  }
}

}  // namespace trivane::testing
