#pragma once

// Conversions between the fixed-width byte fields of the controller images and the texts that
// the operator edits, plus the small scanner the configuration coder reads settings with.
// Every writer here has a reader that takes its output back to the same bytes or value; for
// fixed-point values, as far as single precision (what the controller computes in) carries them.
// None of them throws: failures are a false result, with the partial effects noted below.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "images/process_settings.h"

namespace trivane {

// Scaling of a fixed-point integer; the byte values are stored in configuration texts.
enum TFracValue : std::uint8_t {
  fvStamp = 0,   // whole seconds, written as HH:MM:SS
  fvDirect = 1,  // plain integer
  fvTime = 2,    // hundredths
  fvAnalog = 3,  // ten-thousandths
};

// ---- Escaped byte texts ----

// At most Len bytes from pFirst, up to the first 0 byte. A backslash becomes two backslashes;
// control bytes (below 0x20), the grave accent (the configuration text's quote) and every byte
// from 0x80 become a backslash and two upper-case hexadecimal digits; other bytes become the
// character of the same code. The result never holds a line break.
std::u16string CharNToString(const std::uint8_t* pFirst, std::int32_t Len);

// Undoes CharNToString into the Len bytes at pDest. Characters above U+00FF keep only their low
// byte. A text shorter than the field gets one 0 terminator; the bytes after it are untouched.
// Nothing is written when pDest is null or Len is not positive.
void StrToArray(std::u16string_view Input, std::uint8_t* pDest, std::int32_t Len);

// ---- Addresses and bit lists ----

// "a.b.c.d" in decimal without leading zeros.
std::u16string Array4ToIp(std::span<const std::uint8_t, 4> Data);

// Four groups of one to three digits (0..255) joined by "."; text after the fourth group is
// ignored. Each group is stored as soon as it is read, so a failure may leave leading bytes set.
bool StrIpToArray(std::u16string_view Input, std::span<std::uint8_t, 4> Dest);

// "HH-HH-HH-HH-HH-HH" with upper-case digits.
std::u16string Array6ToMac(std::span<const std::uint8_t, 6> Data);

// Six groups of two hexadecimal digits joined by "-"; the last group may be a single digit when
// it ends the text. Bytes are stored as read, like StrIpToArray.
bool StrMacToArray(std::u16string_view Input, std::span<std::uint8_t, 6> Dest);

// Numbers of the set bits from 7 down to 0 ("70" for 0x81, "" for 0).
std::u16string ByteToBits(std::uint8_t Data);

// Digits "0".."7" in any order set their bits; any other character gives false and leaves
// *pDest unwritten. A null pDest gives false.
bool StrBitsToByte(std::u16string_view Input, std::uint8_t* pDest);

// ---- Fixed-point values ----

// fvStamp: "HH:MM:SS" of the magnitude (hours beyond 99 are written in full). Other kinds: the
// value divided by its scale, with Sep before the fraction and no trailing fraction zeros; "+"
// for positive values when Show_Plus is set; 0 is always "0". An unknown kind is written as
// fvDirect.
std::u16string IntToFloatStr(std::int32_t Value, TFracValue FracValue, char16_t Sep,
                             bool Show_Plus);

// fvStamp: exactly "HH:MM:SS" from 00:00:00 to 29:59:59; on failure Value holds a partial sum.
// Other kinds: a decimal number with "." or the locale's decimal separator, an optional sign and
// an optional exponent. A number without exponent whose scaled value is a whole number (no more
// fraction digits than the scale has, zeros aside) is read exactly, so every text IntToFloatStr
// writes reads back to its value; any other is taken through single precision and scaled with
// ties to even. A rejected text, or a result beyond the 32-bit range, gives false with Value 0.
bool StrFloatToInt(std::u16string_view Input, TFracValue FracValue, std::int32_t& Value);

// ---- Lines ----

// The text before the first CR LF, or all of it.
std::u16string GetLine(std::u16string_view Source);

// Removes the first line and its CR LF; a text without CR LF becomes empty.
void DelLine(std::u16string& Source);

// ---- Number scanner ----

bool IsDecNum(char16_t Test);
bool IsHexNum(char16_t Test);

// Reads an unsigned number from the head of Source, at most MaxScan characters. With BreakIfErr
// a non-digit ends the number after at least one digit; without it any non-digit within MaxScan
// characters fails. The number must fit 32-bit signed and lie in LimitL..LimitH. With Remove the
// digits are taken off Source, which is otherwise never changed. Value is 0 unless a number was
// read; after a limit failure it holds the number.
bool GetDecNum(std::u16string& Source, std::int32_t& Value, std::uint8_t MaxScan, bool Remove,
               bool BreakIfErr, std::int32_t LimitL, std::int32_t LimitH);
bool GetHexNum(std::u16string& Source, std::int32_t& Value, std::uint8_t MaxScan, bool Remove,
               bool BreakIfErr, std::int32_t LimitL, std::int32_t LimitH);

// Deletes the first Test character of Source. Location 0 accepts it anywhere; otherwise it must
// be at that 1-based position. On false Source is unchanged.
bool CheckAndDelChar(std::u16string& Source, char16_t Test, std::int32_t Location);

}  // namespace trivane
