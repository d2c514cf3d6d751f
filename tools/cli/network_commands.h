#pragma once

#include <iosfwd>
#include <string>

#include "cli/task_runner.h"

namespace trivane::cli {

// Where and how to reach the controller; defaults are the windows' presets.
struct ConnectionOptions {
  std::string host;
  std::string port;
  std::string password;
};

ConnectionOptions DefaultConnectionOptions();

struct CommandStreams {
  std::ostream& out;
  std::ostream& err;
};

ExitCode RunVersion(const ConnectionOptions& c, CommandStreams io);
ExitCode RunHttp(const ConnectionOptions& c, bool on, CommandStreams io);

}  // namespace trivane::cli
