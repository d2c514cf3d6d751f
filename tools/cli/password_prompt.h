#pragma once

// A password typed by the operator, or piped in by a script.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace trivane::cli {

// One line of standard input without its line end. On a terminal the prompt goes to Prompts
// and the typing is not echoed. Nothing when the input ends first or the line is empty.
std::optional<std::string> ReadPassword(std::ostream& Prompts, std::string_view Prompt);

}  // namespace trivane::cli
