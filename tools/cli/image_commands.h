#pragma once

// Flash images from a shell: what the update, resources and factory tools would send, assembled
// from the program's own resources without a controller, and the enciphered firmware line
// format turned into Intel HEX and back.

#include <string>

#include "cli/exit_codes.h"
#include "cli/network_commands.h"
#include "images/resource_source.h"

namespace trivane::cli {

struct ImageOptions {
  std::string board;  // "f101" or "f405"
  bool update = false;
  std::string texts;  // a KVA texts image (32768 bytes) for the F101 board's item 4; may be empty
  std::string res;    // a user resource list ("Res.txt" form); empty: the built-in pages
  std::string flash;  // where the whole flash window goes; may be empty
  std::string area;   // where the web resource area goes; may be empty
};

// Assembles the board's flash image and prints "free=N". Exit 4 with the reason on standard
// error, and no file written, when the assembly fails; 1 for unreadable arguments.
ExitCode RunImage(const ImageOptions& o, const TResourceSource& resources, CommandStreams io);

// Intel HEX text into the enciphered line format, and back.
ExitCode RunEncipher(const std::string& in, const std::string& out, CommandStreams io);
ExitCode RunDecipher(const std::string& in, const std::string& out, CommandStreams io);

}  // namespace trivane::cli
