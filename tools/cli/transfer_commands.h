#pragma once

// Backing up, restoring and comparing a controller's configuration with the settings window's
// own workflows: the read (images read, decoded and checked by coding them back) and the write.

#include <string>

#include "cli/network_commands.h"

namespace trivane::cli {

struct ReadConfigOptions {
  std::string output;  // the text configuration file to write
  bool all = false;    // without it unconfigured resources are left out
};

// Writes the decoded text when both images were read; the exit status is 0 only when the text
// codes back (otherwise the coder's message, "FILE:LINE: message", and 4). With several
// controllers each gets its own file: the controller's address goes before the extension.
ExitCode RunReadConfig(const ConnectionOptions& c, const ReadConfigOptions& o, CommandStreams io);

struct WriteConfigOptions {
  std::string input;         // the text configuration file
  std::string edition;       // "kva", "kvb", or empty for the controller's own
  bool verify = true;        // read both images back and compare them with what was sent
  bool backup = true;        // keep the controller's configuration before writing
  std::string backupFolder;  // default: "backup" under the working directory
};

// Codes the text fresh, keeps the controller's current configuration in the backup folder,
// writes the configuration image and the texts or variables image, and reads them back.
ExitCode RunWriteConfig(const ConnectionOptions& c, const WriteConfigOptions& o, CommandStreams io);

struct DiffOptions {
  std::string input;  // the text configuration file
};

// A unified diff from the controller's configuration to the file's, both as coding and decoding
// again leaves them; 0 when equal, 9 when they differ.
ExitCode RunDiff(const ConnectionOptions& c, const DiffOptions& o, CommandStreams io);

}  // namespace trivane::cli
