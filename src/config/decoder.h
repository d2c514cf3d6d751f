#pragma once

// Decoding configuration images into the text configuration language: the text an operator
// reads, saves and edits, and that the coder takes back. Pure functions: the images are only
// read, nothing is kept between calls and nothing is reported but the text.

#include <string>
#include <string_view>

#include "config/records.h"

namespace trivane {

// Version is the controller's firmware version text (e.g. "V4.1.0") and PCB its board letter;
// together they choose the image layout. NoEmpty leaves out what is not configured.
std::u16string DecodeKVATrivane(std::u16string_view Version, char16_t PCB,
                                const TTrivaneKVAConfig& TrivaneKVAConfig,
                                const TTrivaneKVAText& TrivaneKVAText, bool NoEmpty);

std::u16string DecodeKVBTrivane(std::u16string_view Version, char16_t PCB,
                                const TTrivaneKVBConfig& TrivaneKVBConfig,
                                const TTrivaneKVBVars& TrivaneKVBVars, bool NoEmpty);

}  // namespace trivane
