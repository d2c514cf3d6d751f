#pragma once

// Values of the process environment taken once at start-up, before any window opens, so that
// later changes of the current directory or of the C locale do not move them.

#include <string>
#include <string_view>

namespace trivane {

struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
};

// The current directory at start-up followed by the platform's path separator, so that a file
// name can be appended directly. Empty when the directory could not be determined, which leaves
// such names relative to the current directory.
const std::u16string& WorkDir();

// The user's numeric formatting (LC_ALL / LC_NUMERIC / LANG) at start-up.
const TFormatSettings& FormatSettings();

// Replaces FormatSettings with those of the named locale ("" for the user's environment).
// Returns false, leaving the settings as they were, when the locale is not installed. The
// process-wide C locale is never changed.
bool InitFormatSettings(const std::string& LocaleName);

}  // namespace trivane
