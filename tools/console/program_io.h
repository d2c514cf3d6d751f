#pragma once

// The command line and the standard streams as the programs expect them on every system: UTF-8
// arguments, and output bytes passed on unchanged.

#include <string>
#include <vector>

namespace trivane::console {

// The arguments after the program name, in UTF-8. On Windows they are taken from the wide
// command line, so that names outside the ANSI code page survive.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard output and error carry bytes as written: "\n" stays LF on Windows, as on POSIX, so
// that every output line is the same on both, and a console shows UTF-8 text.
void UseByteExactOutput();

}  // namespace trivane::console
