#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "workflow/edition.h"
#include "workflow/settings_images.h"

namespace trivane {

// The settings window always codes for the current layout of board C, whatever the controller
// reported: that is the layout the images are written back in.
inline constexpr std::u16string_view kCoderVersion = u"4.1.0";
inline constexpr char16_t kCoderPCB = u'C';
// The version text of that layout, as the decoder takes it.
inline constexpr std::u16string_view kCurrentLayoutVersion = u"V4.1.0";
// Binary backups were written by the firmware that introduced them.
inline constexpr std::u16string_view kBackupVersion = u"V4.0.1";
inline constexpr char16_t kBackupPCB = u'C';

// The edition's pair of images as text configuration; empty for no edition.
std::u16string DecodeSettings(const TSettingsImages& images, TEdition edition,
                              std::u16string_view version, char16_t pcb, bool noEmpty);

// A KVA settings image and texts image from backup files, as the firmware that wrote them
// laid them out.
std::u16string DecodeBackupImages(const TSettingsImages& images, bool noEmpty);

// Codes `settings` into the edition's images. Fresh: images and remap tables are cleared and
// rebuilt from the text. Append: the text is coded on top of what they hold, every logic element
// placed anew. False for no edition, and when the coder fails (CodeLastError tells why).
enum class TCodeMode { Fresh, Append };
bool CodeSettings(TSettingsImages& images, TEdition edition, std::u16string_view settings,
                  TCodeMode mode);

// The read workflow's check: the text just decoded is coded straight back, so that a later write
// sends the re-coded images. "Konfiguracja OK." or the coder's message; on failure the images
// stay as they were read.
std::u16string CheckDecodedSettings(TSettingsImages& images, TEdition edition,
                                    std::u16string_view settings);

// Loading or appending a text file for the target edition: "Konfiguracja Ok.", the coder's
// message, or "Błąd: nie rozpoznano typu Trivane-a." when no edition was recognised. Appending
// onto images that no coding built (RemapMatchesImages false) is refused with
// kMsgAppendNeedsCoding and changes nothing.
// A text as a read -> code -> write round trip leaves it: coded fresh for the edition and
// decoded again in the current layout, so that two texts can be compared for what they mean.
// False when the text does not code (CodeLastError and LastLineNumber tell why).
bool NormaliseSettings(TEdition edition, std::u16string_view settings, std::u16string& normalised);

struct TCodingOutcome {
  std::u16string Message;
  // The line of the text (1-based) the coder failed on; 0 after success or when no line is to
  // blame.
  std::int32_t FailedLine = 0;
};
TCodingOutcome CodeFileSettings(TSettingsImages& images, TEdition target,
                                std::u16string_view settings, TCodeMode mode);

}  // namespace trivane
