#pragma once

// Putting the user's own pages and graphics into controllers' web resource areas with the
// resources window's upload workflow.

#include <string>

#include "cli/network_commands.h"

namespace trivane::cli {

struct ResourcesUploadOptions {
  std::string res;  // the user's resource list; default: "Res.txt" in the working directory
};

// Recognises each controller, assembles its edition's area from the list (printing "free=N",
// the flash bytes left, before anything is sent), reads a KVA controller's configuration and
// texts first, sends the area and writes a KVA configuration back. Exit 5 for a controller of
// no known edition, 1 for a list or assembly that fails; the network failures as elsewhere.
ExitCode RunResourcesUpload(const ConnectionOptions& c, const ResourcesUploadOptions& o,
                            CommandStreams io);

}  // namespace trivane::cli
