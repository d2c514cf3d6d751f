#pragma once

// Option modifiers of digital pins and the keywords of digital circuit logic, with the bytes
// they stand for (see encodings.h for the byte layouts).

#include <array>
#include <cstdint>
#include <string_view>

#include "config/encodings.h"

namespace trivane {

// ---- Option modifiers, written between apostrophes after a pin's circuit ----

inline constexpr std::u16string_view cL_NEG = u"~";
inline constexpr std::u16string_view cL_BOTH_EDGE = u"|";
inline constexpr std::u16string_view cL_RISI_EDGE = u"/";
inline constexpr std::u16string_view cL_FALL_EDGE = u"\\";
inline constexpr std::u16string_view cL_STAT_SYNC = u"#";
inline constexpr std::u16string_view cL_IMP1 = u"^";
inline constexpr std::u16string_view cL_IMP2 = u"^^";
inline constexpr std::u16string_view cL_IMP3 = u"^^^";
inline constexpr std::u16string_view cL_IMP4 = u"^^^^";
inline constexpr std::u16string_view cL_IMP5 = u"^^^^^";
inline constexpr std::u16string_view cL_IMP6 = u"^^^^^^";
inline constexpr std::u16string_view cL_IMP7 = u"^^^^^^^";
inline constexpr std::u16string_view cL_IMP8 = u"^^^^^^^^";
inline constexpr std::u16string_view cL_IMP9 = u"^^^^^^^^^";
inline constexpr std::u16string_view cL_IMP10 = u"^^^^^^^^^^";
inline constexpr std::u16string_view cL_IMP11 = u"^^^^^^^^^^^";
inline constexpr std::u16string_view cL_IMP12 = u"^^^^^^^^^^^^";
inline constexpr std::u16string_view cL_MONO = u"m";
inline constexpr std::u16string_view cL_FLIP = u"f";
inline constexpr std::u16string_view cL_GEN = u"g";

struct TOptionModifier {
  std::u16string_view Text;
  std::uint8_t Bits;  // ORed into the option byte
  bool NeedsTimes;    // followed directly by "t1;t2" in seconds
};

// In the order the coder looks for them: a longer caret run must be found before a shorter
// one, and the negation last.
inline constexpr std::array<TOptionModifier, 20> OptionModifiers = {{
    {cL_STAT_SYNC, optStatSync, false},
    {cL_BOTH_EDGE, optBothEdges, false},
    {cL_RISI_EDGE, optRisingEdge, false},
    {cL_FALL_EDGE, optFallingEdge, false},
    {cL_IMP12, OptImpulses(12), true},
    {cL_IMP11, OptImpulses(11), true},
    {cL_IMP10, OptImpulses(10), true},
    {cL_IMP9, OptImpulses(9), true},
    {cL_IMP8, OptImpulses(8), true},
    {cL_IMP7, OptImpulses(7), true},
    {cL_IMP6, OptImpulses(6), true},
    {cL_IMP5, OptImpulses(5), true},
    {cL_IMP4, OptImpulses(4), true},
    {cL_IMP3, OptImpulses(3), true},
    {cL_IMP2, OptImpulses(2), true},
    {cL_IMP1, OptImpulses(1), true},
    {cL_MONO, optMono, true},
    {cL_FLIP, optFlip, false},
    {cL_GEN, optGen, true},
    {cL_NEG, optNegation, false},
}};

// ---- Digital circuit keywords ("#dcircuit") ----

inline constexpr std::u16string_view cDC_AND = u"AND";
inline constexpr std::u16string_view cDC_OR = u"OR";
inline constexpr std::u16string_view cDC_XOR = u"XOR";
inline constexpr std::u16string_view cDC_X2 = u"X2";
inline constexpr std::u16string_view cDC_X4 = u"X4";
inline constexpr std::u16string_view cDC_X8 = u"X8";
inline constexpr std::u16string_view cDC_X16 = u"X16";
inline constexpr std::u16string_view cDC_X32 = u"X32";
inline constexpr std::u16string_view cDC_X64 = u"X64";

// Index = low nibble of D_CirParam.
inline constexpr std::array<std::u16string_view, 3> CircuitLogicKeywords = {cDC_AND, cDC_OR,
                                                                            cDC_XOR};

// Index + 1 = high nibble of D_CirParam; 0 is no multiplier.
inline constexpr std::array<std::u16string_view, 6> CircuitMultiplierKeywords = {
    cDC_X2, cDC_X4, cDC_X8, cDC_X16, cDC_X32, cDC_X64};

}  // namespace trivane
