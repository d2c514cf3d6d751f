#pragma once

// trivane-cli factory program: the factory window's run without a window, for an automated
// bench. The unit's serial number and MAC address go to standard output, every message of the
// run to standard error.

#include <string>

#include "cli/exit_codes.h"
#include "cli/network_commands.h"

namespace CLI {
class App;
}

namespace trivane::cli {

struct FactoryOptions {
  std::string dbHost;
  std::string dbPort;      // empty: TRIVANE_DB_PORT when set, else 3306
  std::string dbPassword;  // empty: TRIVANE_DB_PASSWORD when set
  std::string device;      // a device path or "COMn"
  std::string realization;
  std::string subtype;
  std::string lang;
  std::string serial;  // given: a programmed unit is refreshed and no record is written
  bool serialGiven = false;
  bool noPrompt = false;
};

// Adds "factory" with its command "program" to app; the caller adds the connection options to
// Program() and runs what was parsed.
class FactoryCommand {
 public:
  explicit FactoryCommand(CLI::App& app);
  CLI::App* Program() const { return program_; }
  bool Parsed() const;
  ExitCode Run(const ConnectionOptions& connection, CommandStreams io) const;

 private:
  FactoryOptions options_;
  CLI::App* factory_ = nullptr;
  CLI::App* program_ = nullptr;
};

ExitCode RunFactoryProgram(const FactoryOptions& o, const ConnectionOptions& connection,
                           CommandStreams io);

}  // namespace trivane::cli
