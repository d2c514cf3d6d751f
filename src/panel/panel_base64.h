#pragma once

// Base64 as HTTP Basic credentials carry it.

#include <optional>
#include <string>
#include <string_view>

namespace trivane {

// Standard base64 with padding and nothing else: no spaces, no missing or stray "=", no bits
// set in the padding. Nothing for anything else, and for an empty text.
std::optional<std::string> DecodeBase64(std::string_view Text);

}  // namespace trivane
