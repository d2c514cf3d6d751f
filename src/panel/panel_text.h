#pragma once

// Text helpers of the panel's tag language: positions, the escapes of texts in tags, and the
// numbers of tags and settings. Nothing here throws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trivane {

// The first 1-based position p >= Idx at which S holds Key; 0 when there is none or when
// Idx >= the length of S.
std::size_t PosFromIdx(char16_t Key, std::u16string_view S, std::size_t Idx);

// Removes the first two characters, then the last one (what is left of each when shorter).
std::u16string DelFirst2AndLast1(std::u16string_view S);

// Escapes control characters, "<", ">", "\" and everything from the euro sign up as "\" and
// upper-case hexadecimal of at least two digits, so a text cannot close or open a tag.
std::u16string CodeStr(std::u16string_view S);

// Undoes the two-digit escapes: "\" and two hexadecimal digits (an unreadable pair gives 0)
// become one character; everything else is copied.
std::u16string DecodeStr(std::u16string_view S);

// A decimal integer: leading spaces, an optional sign, digits, nothing after; it must fit 32
// bits.
std::optional<std::int32_t> TryStrToInt(std::u16string_view S);

// A decimal number with Separator as its decimal mark (the other mark is refused), at most one
// sign in front and an optional exponent; leading and trailing spaces allowed. A value out of
// the float range, "nan" and "inf" are refused.
std::optional<float> TryStrToFloat(std::u16string_view S, char16_t Separator);

// The general number format with up to 7 significant digits and Separator as the decimal mark:
// "1,5", "0,0001", "1,234568E10".
std::u16string FloatToStrGeneral(float Value, char16_t Separator);

}  // namespace trivane
