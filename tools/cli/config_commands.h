#pragma once

// The configuration language from a shell: images decoded into text and texts coded into
// images, without a controller.

#include <string>
#include <vector>

#include "cli/network_commands.h"
#include "workflow/edition.h"

namespace trivane::cli {

struct DecodeOptions {
  TEdition edition = TEdition::KVA;
  std::string configImage;
  std::string varsImage;
  std::string firmware = "V4.1.0";
  std::string board = "C";  // one letter
  bool all = false;         // without it unconfigured resources are left out
};

// The decoder's text on standard output, byte for byte with its CR LF line ends.
ExitCode RunDecode(const DecodeOptions& o, CommandStreams io);

struct CodeOptions {
  TEdition edition = TEdition::KVA;
  std::vector<std::string> texts;    // the first coded fresh, the others appended
  std::vector<std::string> outputs;  // configuration image, variables image
};

// Writes both images only when every text coded; otherwise the coder's message, a second line
// "FILE:LINE: message" naming the failing line, and exit 4.
ExitCode RunCode(const CodeOptions& o, CommandStreams io);

}  // namespace trivane::cli
