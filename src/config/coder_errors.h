#pragma once

// The coder's last error: what failed (LastInfo) and on which line of the text configuration
// (LastLine). Each coding entry point resets it; CodeLastError turns it into the message the
// settings window shows.

#include <cstdint>
#include <string>
#include <string_view>

namespace trivane {

enum TCodeError : std::int32_t {
  ceNone = 0,
  ceNoSettings = -1,       // empty configuration text
  ceUnknownSetting = -2,   // unknown or malformed line
  ceNoDCircuit = -3,       // bad digital circuit text or all digital circuits in use
  ceNoACircuit = -4,       // bad analog circuit text or all analog circuits in use
  cePinTime = -5,          // times of a timed pin option malformed or missing
  ceNoTimeCell = -6,       // all 15 shared time constants in use
  cePinOption = -7,        // characters left over in a pin's options
  ceTextParam = -8,        // text parameter: side, position or variable unreadable
  ceNoConstText = -9,      // no free constant text
  ceTextLocation = -10,    // text parameter without "C" or "V"
  ceBitsParam = -11,       // bit parameter: side or position unreadable
  ceBitValue = -12,        // bit parameter: a digit other than 0..7
  ceVarParam = -13,        // number parameter: side, position, scaling or value unreadable
  ceNoConstNumer = -14,    // no free constant number
  ceVarLocation = -15,     // number parameter without "C" or "V"
  ceByteParam = -16,       // byte parameter: side or position unreadable
  ceByteValue = -17,       // byte parameter: value not 0..255
  ceUnknownParam = -18,    // no parameter form at the front of the rest of the line
  ceNoMacroCell = -19,     // no macro cell of the element's type can be had
  cePositionTaken = -20,   // the element's position already has a connected circuit
  ceCircuitLogic = -21,    // digital circuit logic not AND, OR or XOR
  ceDCircuitNumber = -22,  // digital circuit number out of range
  ceACircuitNumber = -23,  // analog circuit number out of range
  ceTextNumber = -24,      // text variable number out of range
  ceNumerNumber = -25,     // number variable number out of range
  ceNumerValue = -26,      // number variable value unreadable
  ceMacroPrefix = -27,     // macro cell prefix not a usable cell number
};

// 0 when the last coding succeeded, otherwise a TCodeError.
std::int32_t LastInfo();

// The last line a section reader took from the text.
const std::u16string& LastLine();

// The 1-based number of LastLine within the text of the last coding (lines end with CR LF); 0
// when no line was taken.
std::int32_t LastLineNumber();

// Empty after success; otherwise "Błąd konfiguracji: ", the message of LastInfo, and LastLine
// between double quotes followed by a full stop. LastLine loses its TAB characters here, as the
// operator never sees them.
std::u16string CodeLastError();

// The message of one code without the leading "Błąd konfiguracji: "; empty for 0 and unknown
// codes.
std::u16string_view CodeErrorMessage(std::int32_t Code);

// ---- Used by the section coders ----

// Starts a coding: no error, no line.
void ResetCoderState();

// Records the failure and returns false, so that a coder can `return CodeFail(...)`.
bool CodeFail(TCodeError Code);

// Records the line a reader took. Lines taken from the text of a running coding (a view into
// it) also get their number.
void SetLastLine(std::u16string_view Line);

// Names the text a coding entry point codes, for the line numbers, while the scope lives.
class TCodedTextScope {
 public:
  explicit TCodedTextScope(std::u16string_view Text);
  ~TCodedTextScope();
  TCodedTextScope(const TCodedTextScope&) = delete;
  TCodedTextScope& operator=(const TCodedTextScope&) = delete;
};

}  // namespace trivane
