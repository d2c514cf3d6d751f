#pragma once

#include <string>
#include <string_view>

namespace trivane::cli {

// A unified diff (three lines of context) from text `a` to text `b`, lines ended by CR LF or LF,
// with "--- " and "+++ " header lines naming them; empty when the texts have the same lines.
std::string UnifiedDiff(std::string_view a, std::string_view b, const std::string& aName,
                        const std::string& bName);

}  // namespace trivane::cli
