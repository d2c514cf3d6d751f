#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace trivane::cli {

// The whole of trivane-cli: parses `args` (without the program name), runs the command and
// returns the exit status. Output and messages go to the given streams, in UTF-8.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace trivane::cli
