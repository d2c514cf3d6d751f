#pragma once

#include <string_view>

namespace trivane {

// Status-line texts of the settings window's own workflows. The version and failure messages
// they share with other windows are in recognise.h and status_messages.h.

inline constexpr std::u16string_view kMsgReadingConfig = u"Odczyt konfiguracji trivane-a ...";
inline constexpr std::u16string_view kMsgConfigRead = u"Konfiguracja odczytana.";
inline constexpr std::u16string_view kMsgReadingTexts = u"Odczyt tekstów trivane-a ...";
inline constexpr std::u16string_view kMsgTextsRead = u"Teksty odczytane.";
inline constexpr std::u16string_view kMsgReadingVars = u"Odczyt zmiennych trivane-a ...";
inline constexpr std::u16string_view kMsgVarsRead = u"Zmienne odczytane.";
// The read workflow's check passed. Loading a file reports kMsgFileConfigOk, which differs in
// case: operators tell the two apart by it.
inline constexpr std::u16string_view kMsgConfigOk = u"Konfiguracja OK.";
inline constexpr std::u16string_view kMsgFileConfigOk = u"Konfiguracja Ok.";

inline constexpr std::u16string_view kMsgWritingConfig = u"Zapis konfiguracji Trivane-a.";
inline constexpr std::u16string_view kMsgConfigWritten = u"Konfiguracja zapisana.";
inline constexpr std::u16string_view kMsgWritingTexts = u"Zapis tekstów Trivane-a ...";
inline constexpr std::u16string_view kMsgTextsWritten = u"Teksty zapisane.";
inline constexpr std::u16string_view kMsgWritingVars = u"Zapis zmiennych Trivane-a ...";
inline constexpr std::u16string_view kMsgVarsWritten = u"Zmienne zapisane.";

// Appending needs images and renumbering tables built together by a coding; after a read whose
// check failed, or an imported backup, the operator first loads a text that codes.
inline constexpr std::u16string_view kMsgAppendNeedsCoding =
    u"Błąd: nie można dołączyć konfiguracji: ustawienia w pamięci nie pochodzą z kodowania "
    u"tekstu. Najpierw odczytaj konfigurację z pliku.";
inline constexpr std::u16string_view kMsgNoTargetEdition = u"Błąd: nie rozpoznano typu Trivane-a.";

inline constexpr std::u16string_view kMsgHttpSwitchingOn =
    u"Włączanie serwera HTTP w Trivane-ie ...";
inline constexpr std::u16string_view kMsgHttpOn = u"Serwer HTTP włączony.";
inline constexpr std::u16string_view kMsgHttpSwitchingOff =
    u"Wyłączanie serwera HTTP w Trivane-ie ...";
inline constexpr std::u16string_view kMsgHttpOff = u"Serwer HTTP wyłączony.";

inline constexpr std::u16string_view kMsgWrongFileSize = u"Błąd: niewłaściwy rozmiar pliku.";
// A text that Windows-1250 cannot hold went to the file as UTF-8 with a byte-order mark.
inline constexpr std::u16string_view kMsgSavedAsUtf8 =
    u"Zapisano w UTF-8 (z BOM): tekst ma znaki spoza strony kodowej Windows-1250.";
inline constexpr std::u16string_view kMsgFileNotWritten = u"Błąd: nie można zapisać pliku.";

}  // namespace trivane
