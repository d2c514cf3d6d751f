#pragma once

// Coding a whole text configuration into the images of one edition. The result is a Boolean;
// on false, LastInfo, LastLine and CodeLastError (coder_errors.h) tell what failed, and the
// images hold what was coded up to the failing line.

#include <string_view>

#include "config/coder_errors.h"
#include "config/records.h"

namespace trivane {

// Version and PCB are accepted for the caller's record and do not change the coding.
//
// Append false: a fresh coding. The images and both renumbering tables are cleared first and
// "#settings" is coded. Append true: everything is coded on top of the images and tables as
// they stand, so circuits and constants are shared with what is there; "#settings" is skipped.
//
// AutoAlloc is the initial placement mode of "#logic" lines: false places elements by their
// macro cell prefix until the first line without one, true places every element anew.
bool CodeKVATrivane(std::u16string_view Version, char16_t PCB, std::u16string_view Settings,
                    TTrivaneKVAConfig& TrivaneKVAConfig, TTrivaneKVAText& TrivaneKVAText,
                    TDCircuitRemap& DCircuitRemap, TACircuitRemap& ACircuitRemap, bool Append,
                    bool AutoAlloc);

bool CodeKVBTrivane(std::u16string_view Version, char16_t PCB, std::u16string_view Settings,
                    TTrivaneKVBConfig& TrivaneKVBConfig, TTrivaneKVBVars& TrivaneKVBVars,
                    TDCircuitRemap& DCircuitRemap, TACircuitRemap& ACircuitRemap, bool Append,
                    bool AutoAlloc);

}  // namespace trivane
