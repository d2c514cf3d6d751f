#pragma once

// trivane-cli panel: runs the control panel server until SIGINT or SIGTERM.

#include <cstdint>
#include <string>

#include "cli/exit_codes.h"
#include "cli/network_commands.h"

namespace CLI {
class App;
}  // namespace CLI

namespace trivane::cli {

struct PanelCommandOptions {
  std::string config;            // "Trivane.cnf" to read; empty: the user's own
  std::string html;              // the panel folder; empty: "html" in the working directory
  std::uint16_t port = 9994;     // 0: any free port, printed in the first line
  std::string bind = "0.0.0.0";  // every IPv4 address, as the server has always listened
  bool quiet = false;            // no diagnostic lines per request
};

class PanelCommand {
 public:
  explicit PanelCommand(CLI::App& app);
  bool Parsed() const;
  // Blocks SIGINT and SIGTERM in the calling thread (the server's threads inherit the mask),
  // serves until one arrives, then disables the server and restores the mask.
  ExitCode Run(CommandStreams io) const;

 private:
  PanelCommandOptions options_;
  CLI::App* panel_ = nullptr;
};

}  // namespace trivane::cli
