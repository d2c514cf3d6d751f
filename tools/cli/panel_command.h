#pragma once

// trivane-cli panel: runs the control panel server until the operator stops it (SIGINT or
// SIGTERM; Ctrl+C or Ctrl+Break on Windows).

#include <cstdint>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/network_commands.h"

namespace CLI {
class App;
}  // namespace CLI

namespace trivane::cli {

struct PanelCommandOptions {
  std::string config;                   // "Trivane.cnf" to read; empty: the user's own
  std::string html;                     // the panel folder; empty: "html" in the working directory
  std::uint16_t port = 9994;            // 0: any free port, printed in the first line
  std::string bind = "0.0.0.0";         // every IPv4 address, as the server has always listened
  bool quiet = false;                   // no diagnostic lines per request
  std::vector<std::string> allowHosts;  // further names the panel is reached under
  std::vector<std::string> allowOrigins;  // foreign pages that may use the panel
  std::string authFile;                   // "user:hash" lines; empty: no password asked
  std::string tlsCert;                    // both set: HTTPS
  std::string tlsKey;
  std::string passwdFile;  // panel passwd FILE USER
  std::string passwdUser;
};

class PanelCommand {
 public:
  explicit PanelCommand(CLI::App& app);
  bool Parsed() const;
  // Holds the operator's stop request (console::TStopRequest), serves until one arrives or the
  // listener ends, then disables the server.
  ExitCode Run(CommandStreams io) const;

 private:
  ExitCode Serve(CommandStreams io) const;
  // Adds a user to a password file or changes its password, read from standard input.
  ExitCode Passwd(CommandStreams io) const;

  PanelCommandOptions options_;
  CLI::App* panel_ = nullptr;
  CLI::App* passwd_ = nullptr;
};

}  // namespace trivane::cli
