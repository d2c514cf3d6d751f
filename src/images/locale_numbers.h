#pragma once

// The decimal separator of a locale, from the system's locale data.

#include <optional>
#include <string>

namespace trivane {

// The separator of the named locale ("" for the user's own; POSIX names such as "pl_PL.UTF-8"
// on every system); '.' when the locale's separator is not a single UTF-16 unit. Nothing when
// the locale is not installed.
std::optional<char16_t> LocaleDecimalSeparator(const std::string& LocaleName);

}  // namespace trivane
