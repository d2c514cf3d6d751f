#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trivane {

// Reads a number from the head of Text and never fails: optional blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits. Reading stops at the first character that does
// not belong to the number, and before a digit that would take it past the 64-bit range; the
// part read so far is the result (0 when there is none).
std::int64_t SafeStrToInt(std::u16string_view Text);

// Dana in decimal, with Znak prepended until the text is at least Size characters long.
std::u16string FormatIntToStr(std::int32_t Dana, std::uint8_t Size, char16_t Znak);

}  // namespace trivane
