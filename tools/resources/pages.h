#pragma once

// The built-in web pages, in UTF-8 with CR LF line ends; the generator stores them in
// Windows-1250, the code page their meta tag names. Placeholders with the controller's page
// structure: a header with the logo, the page's table or form, and a script kept inside a
// comment block, the one part whose lines the resource area keeps.

#include <string>
#include <string_view>

namespace trivane::resources {

enum class TPageBoard { Common, F101, F405 };

// Page "nNN…" (0 to 12) of the controller, the board's own form for 2 to 11.
std::string ControllerPage(int number, TPageBoard board);

// The built-in user page of slot 1 to 8 ("uK_html_pl"), for the user to replace.
std::string UserPage(int slot);

}  // namespace trivane::resources
