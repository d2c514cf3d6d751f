#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "workflow/connection.h"

namespace trivane::cli {

// Where and how to reach the controllers; defaults are the windows' presets. Every network
// command runs on each controller named by -H (repeatable) and --hosts.
struct ConnectionOptions {
  std::vector<std::string> hosts;  // HOST or HOST:PORT ([V6]:PORT for an IPv6 address)
  std::string hostsFile;           // one address a line; blank lines and # comments skipped
  std::string port;
  std::string password;
};

ConnectionOptions DefaultConnectionOptions();

// One controller of a command.
struct ControllerAddress {
  std::string host;
  std::string port;
  std::string password;

  // "host:port", naming the controller in output lines.
  std::string Label() const;
  // The connection as a window reads it from its fields.
  TConnection Connection() const;
};

// The controllers the options name, in order: the -H addresses, then the file's. An address's
// own port replaces --port. Without any address, the preset one. False with a message when the
// file cannot be read or an address is malformed.
bool ControllersOf(const ConnectionOptions& c, std::vector<ControllerAddress>& controllers,
                   std::string& error);

struct CommandStreams {
  std::ostream& out;
  std::ostream& err;
};

ExitCode RunVersion(const ConnectionOptions& c, CommandStreams io);
ExitCode RunHttp(const ConnectionOptions& c, bool on, CommandStreams io);

}  // namespace trivane::cli
