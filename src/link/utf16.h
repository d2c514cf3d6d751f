#pragma once

#include <string>
#include <string_view>

namespace trivane {

// Conversions at the edges of the core, where texts meet the C library or the console.
// Unpaired surrogates and invalid UTF-8 sequences become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace trivane
