#pragma once

// Backing up and restoring a controller's configuration: the settings window's read workflow
// (images read, decoded and checked by coding them back) and its write workflow.

#include <string>

#include "cli/network_commands.h"

namespace trivane::cli {

struct ReadConfigOptions {
  std::string output;  // the text configuration file to write
  bool all = false;    // without it unconfigured resources are left out
};

// Writes the decoded text when both images were read; the exit status is 0 only when the text
// codes back (otherwise the coder's message and 4).
ExitCode RunReadConfig(const ConnectionOptions& c, const ReadConfigOptions& o, CommandStreams io);

struct WriteConfigOptions {
  std::string input;    // the text configuration file
  std::string edition;  // "kva", "kvb", or empty for the controller's own
};

// Codes the text fresh, then writes the configuration image and the texts or variables image.
ExitCode RunWriteConfig(const ConnectionOptions& c, const WriteConfigOptions& o, CommandStreams io);

}  // namespace trivane::cli
