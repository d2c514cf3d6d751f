#pragma once

#include <string>
#include <string_view>

#include "windows/edition.h"
#include "windows/settings_images.h"

namespace trivane {

// The settings window always codes for the current layout of board C, whatever the controller
// reported: that is the layout the images are written back in.
inline constexpr std::u16string_view kCoderVersion = u"4.1.0";
inline constexpr char16_t kCoderPCB = u'C';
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
// message, or "Błąd: nie rozpoznano typu Trivane-a." when no edition was recognised.
std::u16string CodeFileSettings(TSettingsImages& images, TEdition target,
                                std::u16string_view settings, TCodeMode mode);

}  // namespace trivane
