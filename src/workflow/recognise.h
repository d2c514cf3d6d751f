#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "link/version_record.h"
#include "workflow/edition.h"

namespace trivane {

inline constexpr std::u16string_view kMsgReadingVersion = u"Odczyt numeru wersji Trivane-a ...";
inline constexpr std::u16string_view kMsgVersionOk = u"Wersja OK.";
inline constexpr std::u16string_view kMsgUnknownEdition = u"Błąd: nierozpoznana wersja trivane-a.";

// The 6-character firmware version, e.g. "V4.1.0".
std::u16string FirmwareVersion(const TTrivaneVersion& version);

// The board letter of the identification record.
char16_t BoardLetter(const TTrivaneVersion& version);

// The firmware version, a space and the 8-character realization, e.g. "V4.1.0 KVAC".
std::u16string VersionAndRealization(const TTrivaneVersion& version);

// What a finished version task means to the recognise step of a window.
struct TRecognition {
  TEdition Edition = TEdition::None;
  // Status-line messages in the order they are written; each replaces the one before, so the
  // last one is what the operator is left with.
  std::vector<std::u16string> Messages;
};

TRecognition Recognise(const TTrivaneVersion& version);

}  // namespace trivane
