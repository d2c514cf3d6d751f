#pragma once

// The "#text" and "#numer" sections: start values of the text and number variables. Unlike the
// other sections, an empty line ends them.

#include <cstdint>
#include <span>

#include "config/byte_fields.h"
#include "config/config_text.h"

namespace trivane {

// Lines TAB "text_" hh "=" escaped text, hh 0..TextMax (ceTextNumber otherwise); a line with
// another key fails with ceUnknownSetting.
bool CodeText(TConfigText& Settings, std::span<TByteText256> Var_Text, std::int32_t TextMax);

// Lines TAB "numer_" hh "=" decimal integer, hh 0..NumerMax (ceNumerNumber otherwise; an
// unreadable value ceNumerValue).
bool CodeNumer(TConfigText& Settings, std::span<std::int32_t> Var_Numer, std::int32_t NumerMax);

}  // namespace trivane
