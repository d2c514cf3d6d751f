#pragma once

// Line structure of a text configuration: section headers, the keys of the data lines and the
// line separator. Every data line begins with a TAB, which is part of its key.

#include <string_view>

namespace trivane {

inline constexpr std::u16string_view cCrLf = u"\r\n";

// Section headers, in the order the coder tests them. A header matches when the line begins
// with it; the rest of the line is ignored.
inline constexpr std::u16string_view cSectionVersion = u"#version=";
inline constexpr std::u16string_view cSectionSettings = u"#settings";
inline constexpr std::u16string_view cSectionLogic = u"#logic";
inline constexpr std::u16string_view cSectionDCircuit = u"#dcircuit";
inline constexpr std::u16string_view cSectionACircuit = u"#acircuit";
inline constexpr std::u16string_view cSectionText = u"#text";
inline constexpr std::u16string_view cSectionNumer = u"#numer";  // KVB only

// What a line that ends a section (or that is a header) begins with.
inline constexpr char16_t cSectionMark = u'#';

// Keys of the "#settings" section; those ending in "_" take one index digit and "=".
inline constexpr std::u16string_view cSettingIp = u"\tip_";
inline constexpr std::u16string_view cSettingMac = u"\tmac=";
inline constexpr std::u16string_view cSettingNetName = u"\tnetname=";
inline constexpr std::u16string_view cSettingText16 = u"\ttext16_";
inline constexpr std::u16string_view cSettingText32 = u"\ttext32_";
inline constexpr std::u16string_view cSettingNumer16 = u"\tnumer16_";
inline constexpr std::u16string_view cSettingNumer8 = u"\tnumer8_";
inline constexpr std::u16string_view cSettingBit8 = u"\tbit8_";

// Keys of the circuit and variable sections, followed by a number and "=".
inline constexpr std::u16string_view cDCircuit = u"\tdcirc_";
inline constexpr std::u16string_view cACircuit = u"\tacirc_";
inline constexpr std::u16string_view cText = u"\ttext_";
inline constexpr std::u16string_view cNumer = u"\tnumer_";

// Names the circuit sections give circuits the logic uses and no line names, followed by the
// circuit's number in two hexadecimal digits.
inline constexpr std::u16string_view cDefaultDCircuitName = u"temp_D";
inline constexpr std::u16string_view cDefaultACircuitName = u"temp_A";

// Delimiters inside data lines.
inline constexpr char16_t cCircuitQuote = u'"';  // circuit of a pin, name of a circuit
inline constexpr char16_t cOptionQuote = u'\'';  // options of a pin, logic of a circuit
inline constexpr char16_t cValueQuote = u'`';    // parameter values, circuit aliases
inline constexpr char16_t cMultiplierQuote = u'!';
inline constexpr char16_t cFieldSep = u',';
inline constexpr std::u16string_view cNullPin = u"NULL";

}  // namespace trivane
