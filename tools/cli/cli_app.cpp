#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>

#include "cli/network_commands.h"

namespace trivane::cli {

namespace {

void AddConnectionOptions(CLI::App& command, ConnectionOptions& c) {
  command.add_option("-H,--host", c.host, "Controller address")->capture_default_str();
  command.add_option("-p,--port", c.port, "TCP port")->capture_default_str();
  command.add_option("-P,--password", c.password, "Control password")->capture_default_str();
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Command-line access to Trivane controllers and their configuration."};
  app.require_subcommand(1);

  ConnectionOptions connection = DefaultConnectionOptions();
  auto* version = app.add_subcommand("version", "Print the controller's identification");
  AddConnectionOptions(*version, connection);

  auto* http = app.add_subcommand("http", "Switch the controller's web server on or off");
  std::string httpState;
  http->add_option("state", httpState, "on or off")
      ->required()
      ->check(CLI::IsMember({"on", "off"}));
  AddConnectionOptions(*http, connection);

  // CLI11 parses a reversed vector of arguments.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);
    return code == 0 ? kExitOk : kExitUsage;
  }

  const CommandStreams io{out, err};
  if (version->parsed()) return RunVersion(connection, io);
  if (http->parsed()) return RunHttp(connection, httpState == "on", io);
  return kExitUsage;
}

}  // namespace trivane::cli
