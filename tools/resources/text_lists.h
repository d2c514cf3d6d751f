#pragma once

// The built-in text lists that the pages fill their choices and messages from: short Polish
// lines in UTF-8, CR LF after each; the generator stores them in Windows-1250.

#include <string>

#include "resources/pages.h"

namespace trivane::resources {

// List "NN_txt_pl" (0 to 29), or the board's own form of it (03, 08, 09, 10, 15, 23 and the
// F405 board's 30 to 36).
std::string TextList(int number, TPageBoard board);

// "CLOUDS": the cloud services a controller may report to; none is preset, so it holds only its
// heading.
std::string CloudList();

}  // namespace trivane::resources
