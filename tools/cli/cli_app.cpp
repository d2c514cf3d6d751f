#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <ostream>

#include "cli/config_commands.h"
#include "cli/network_commands.h"
#include "cli/transfer_commands.h"

namespace trivane::cli {

namespace {

void AddConnectionOptions(CLI::App& command, ConnectionOptions& c) {
  command.add_option("-H,--host", c.host, "Controller address")->capture_default_str();
  command.add_option("-p,--port", c.port, "TCP port")->capture_default_str();
  command.add_option("-P,--password", c.password, "Control password")->capture_default_str();
}

Edition EditionNamed(const std::string& name) {
  return name == "kvb" ? Edition::KVB : Edition::KVA;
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

  std::string decodeEdition;
  DecodeOptions decodeOptions;
  auto* decode = app.add_subcommand("decode", "Print the text configuration of two image files");
  decode->add_option("edition", decodeEdition, "kva or kvb")
      ->required()
      ->check(CLI::IsMember({"kva", "kvb"}));
  decode->add_option("config", decodeOptions.configImage, "Configuration image file")->required();
  decode->add_option("vars", decodeOptions.varsImage, "Texts (kva) or variables (kvb) image file")
      ->required();
  decode->add_option("--fw", decodeOptions.firmware, "Firmware version of the images")
      ->capture_default_str();
  decode->add_option("--board", decodeOptions.board, "Board letter of the images")
      ->capture_default_str();
  decode->add_flag("--all", decodeOptions.all, "List unconfigured resources too");

  std::string codeEdition;
  CodeOptions codeOptions;
  auto* code = app.add_subcommand(
      "code", "Code text configurations into two image files (later texts are appended)");
  code->add_option("edition", codeEdition, "kva or kvb")
      ->required()
      ->check(CLI::IsMember({"kva", "kvb"}));
  code->add_option("texts", codeOptions.texts, "Text configuration files")->required();
  code->add_option("-o,--output", codeOptions.outputs,
                   "Configuration image and texts or variables image to write")
      ->required()
      ->expected(2);

  ReadConfigOptions readOptions;
  auto* readConfig =
      app.add_subcommand("read-config", "Read the controller's configuration into a text file");
  readConfig->add_option("output", readOptions.output, "Text configuration file to write")
      ->required();
  readConfig->add_flag("--all", readOptions.all, "List unconfigured resources too");
  AddConnectionOptions(*readConfig, connection);

  WriteConfigOptions writeOptions;
  auto* writeConfig =
      app.add_subcommand("write-config", "Code a text file and write it to the controller");
  writeConfig->add_option("input", writeOptions.input, "Text configuration file")->required();
  writeConfig
      ->add_option("--edition", writeOptions.edition, "kva or kvb (default: the controller's)")
      ->check(CLI::IsMember({"kva", "kvb"}));
  AddConnectionOptions(*writeConfig, connection);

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
  if (decode->parsed()) {
    decodeOptions.edition = EditionNamed(decodeEdition);
    return RunDecode(decodeOptions, io);
  }
  if (code->parsed()) {
    codeOptions.edition = EditionNamed(codeEdition);
    return RunCode(codeOptions, io);
  }
  if (readConfig->parsed()) return RunReadConfig(connection, readOptions, io);
  if (writeConfig->parsed()) return RunWriteConfig(connection, writeOptions, io);
  return kExitUsage;
}

}  // namespace trivane::cli
