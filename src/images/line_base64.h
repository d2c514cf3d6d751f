#pragma once

// Plain Base64 (RFC 4648 alphabet, "=" padding) of the enciphered firmware lines. The decoder
// takes only text that its caller has already checked to be strict Base64.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trivane {

void EncodeLineBase64(const std::uint8_t* data, std::size_t size, std::string& text);

// The bytes of strict Base64 `text` (a multiple of four characters, "=" only at the end).
void DecodeLineBase64(std::string_view text, std::vector<std::uint8_t>& bytes);

}  // namespace trivane
