/*
 * Builds the trivane-cli command tree with CLI11, parses the arguments and runs the command given.
 * Connection options may come before the command and again on each network command. Each network
 * command binds its own ConnectionFlags, held in a map keyed by the command. After parsing, the
 * set of the parsed command is merged with the set given before it. Dispatch then tests the
 * commands in a fixed order and returns the exit code of the matching Run function.
 */
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <ostream>

#include "cli/config_commands.h"
#include "cli/factory_commands.h"
#include "cli/image_commands.h"
#include "cli/network_commands.h"
#include "cli/panel_command.h"
#include "cli/resources_commands.h"
#include "cli/stm32_commands.h"
#include "cli/transfer_commands.h"
#include "cli/update_commands.h"
#include "images/embedded_resources.h"

namespace trivane::cli {

namespace {

// The connection options, accepted before the command as well as after it; what is given after
// it counts for a port or password given in both places, and addresses add up.
struct ConnectionFlags {
  // Repeated -H options collect here in the order given.
  std::vector<std::string> hosts;
  std::string hostsFile;
  std::string port;
  std::string password;
  // Kept so Merge can use count() to tell a given option from an absent one. A given value then
  // replaces the default even when it is empty.
  CLI::Option* portOption = nullptr;
  CLI::Option* passwordOption = nullptr;
};

void AddConnectionOptions(CLI::App& command, ConnectionFlags& f) {
  command.add_option("-H,--host", f.hosts,
                     "Controller address, HOST or HOST:PORT (repeat for several controllers)");
  command.add_option("--hosts", f.hostsFile, "File of controller addresses, one a line");
  f.portOption = command.add_option("-p,--port", f.port, "TCP port");
  f.passwordOption = command.add_option("-P,--password", f.password, "Control password");
}

// Example: "-H a -p 1 version -H b -p 2" gives hosts a then b and port 2. Without the second -p
// the port is 1, and without either it keeps DefaultConnectionOptions' value.
ConnectionOptions Merge(const ConnectionFlags& before, const ConnectionFlags& after) {
  ConnectionOptions c = DefaultConnectionOptions();
  c.hosts = before.hosts;
  c.hosts.insert(c.hosts.end(), after.hosts.begin(), after.hosts.end());
  c.hostsFile = after.hostsFile.empty() ? before.hostsFile : after.hostsFile;
  // The before set is applied first, so anything given after the command overwrites it.
  for (const ConnectionFlags* f : {&before, &after}) {
    if (f->portOption != nullptr && f->portOption->count() > 0) c.port = f->port;
    if (f->passwordOption != nullptr && f->passwordOption->count() > 0) c.password = f->password;
  }
  return c;
}

// Any name other than "kvb" gives KVA; the IsMember checks on the options let only kva and kvb
// through.
TEdition EditionNamed(const std::string& name) {
  return name == "kvb" ? TEdition::KVB : TEdition::KVA;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Command-line access to Trivane controllers and their configuration.",
               "trivane-cli"};
  // Without a command, parsing fails and the usage exit code follows.
  app.require_subcommand(1);
  // CLI11 takes "/x" for an option on Windows; here it stays a path, as on every system.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", std::string("trivane-cli ") + TRIVANE_TOOL_VERSION);

  ConnectionFlags before;
  AddConnectionOptions(app, before);
  // One set of flags per network command: only the command given is parsed.
  std::map<const CLI::App*, ConnectionFlags> afterCommand;
  const auto AddConnectionOptionsTo = [&afterCommand](CLI::App* command) {
    // operator[] creates a fresh ConnectionFlags for the command the first time it is named.
    AddConnectionOptions(*command, afterCommand[command]);
  };
  auto* version = app.add_subcommand("version", "Print the controller's identification");
  AddConnectionOptionsTo(version);

  auto* http = app.add_subcommand("http", "Switch the controller's web server on or off");
  std::string httpState;
  http->add_option("state", httpState, "on or off")
      ->required()
      ->check(CLI::IsMember({"on", "off"}));
  AddConnectionOptionsTo(http);

  std::string decodeEdition;
  DecodeOptions decodeOptions;
  auto* decode = app.add_subcommand("decode", "Print the text configuration of two image files");
  decode->add_option("edition", decodeEdition, "kva or kvb")
      ->required()
      ->check(CLI::IsMember({"kva", "kvb"}));
  decode->add_option("config", decodeOptions.configImage, "Configuration image file")->required();
  decode->add_option("vars", decodeOptions.varsImage, "Texts (kva) or variables (kvb) image file")
      ->required();
  // capture_default_str shows the DecodeOptions default in the help text.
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
  AddConnectionOptionsTo(readConfig);

  WriteConfigOptions writeOptions;
  auto* writeConfig =
      app.add_subcommand("write-config", "Code a text file and write it to the controller");
  writeConfig->add_option("input", writeOptions.input, "Text configuration file")->required();
  writeConfig
      ->add_option("--edition", writeOptions.edition, "kva or kvb (default: the controller's)")
      ->check(CLI::IsMember({"kva", "kvb"}));
  // The pair stores true for --verify and false for --no-verify.
  writeConfig->add_flag("--verify,!--no-verify", writeOptions.verify,
                        "Read both images back and compare them with what was sent (default)");
  writeConfig->add_option("--backup", writeOptions.backupFolder,
                          "Folder for the controller's configuration before writing "
                          "(default: backup in the working directory)");
  // The leading ! makes --no-backup store false into backup.
  writeConfig->add_flag("!--no-backup", writeOptions.backup,
                        "Do not keep the controller's configuration before writing");
  AddConnectionOptionsTo(writeConfig);

  DiffOptions diffOptions;
  auto* diff = app.add_subcommand(
      "diff", "Show how the controller's configuration differs from a text file");
  diff->add_option("file", diffOptions.input, "Text configuration file")->required();
  AddConnectionOptionsTo(diff);

  UpdateOptions updateOptions;
  bool noConvert = false;
  // -1 means "not given", so updateOptions keeps its own wait. The Range check keeps any given
  // value within 0 to 600000.
  int restartWaitMs = -1;
  auto* update = app.add_subcommand(
      "update", "Bring the controller to the carried firmware, its configuration carried across");
  update->add_flag("--no-convert", noConvert,
                   "Do not carry a KVA configuration across: it ends empty");
  update->add_option("--backup", updateOptions.backupFolder,
                     "Folder for the copy of a KVA configuration taken before it is cleared "
                     "(default: Kopie_konfiguracji in the working directory)");
  update
      ->add_option("--restart-wait", restartWaitMs,
                   "Milliseconds to wait while the controller restarts (default 10000 KVA, "
                   "15000 KVB; shorter only for a simulator)")
      ->check(CLI::Range(0, 600000));
  AddConnectionOptionsTo(update);

  ImageOptions imageOptions;
  auto* image = app.add_subcommand(
      "image", "Assemble a board's flash image from the program's resources (no controller)");
  // The board is optional at parse time because encipher and decipher need none; a missing board
  // is caught after parsing.
  image->add_option("board", imageOptions.board, "f101 or f405")
      ->check(CLI::IsMember({"f101", "f405"}));
  image->add_flag("--update", imageOptions.update, "The image a firmware update sends");
  image->add_option("--texts", imageOptions.texts, "KVA texts image for the f101 text block");
  image->add_option("--res", imageOptions.res, "User resource list (Res.txt form)");
  image->add_option("--flash", imageOptions.flash, "File for the whole 1 MiB flash window");
  image->add_option("--area", imageOptions.area, "File for the 512 KiB web resource area");
  std::string cipherIn;
  std::string cipherOut;
  auto* encipher =
      image->add_subcommand("encipher", "Intel HEX into the program's enciphered line format");
  encipher->add_option("in", cipherIn, "Intel HEX file")->required();
  encipher->add_option("out", cipherOut, "Enciphered file to write")->required();
  auto* decipher =
      image->add_subcommand("decipher", "The program's enciphered line format into Intel HEX");
  decipher->add_option("in", cipherIn, "Enciphered file")->required();
  decipher->add_option("out", cipherOut, "Intel HEX file to write")->required();

  ResourcesUploadOptions resourcesOptions;
  auto* resources = app.add_subcommand("resources", "The user's own web pages and graphics");
  resources->require_subcommand(1);
  auto* resourcesUpload = resources->add_subcommand(
      "upload", "Send the web resource area with the user's list to the controller");
  resourcesUpload->add_option("--res", resourcesOptions.res,
                              "User resource list (default: Res.txt in the working directory)");
  AddConnectionOptionsTo(resourcesUpload);

  // These objects add their own commands to app; each is asked after parsing whether it ran.
  Stm32Command stm32(app);
  PanelCommand panel(app);
  FactoryCommand factory(app);
  AddConnectionOptionsTo(factory.Program());

  // CLI11 parses a reversed vector of arguments.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // app.exit prints help, the version or the error to the given streams. It returns 0 for help
    // and the version, which then exit OK.
    const int code = app.exit(e, out, err);
    return code == 0 ? kExitOk : kExitUsage;
  }

  const CommandStreams io{out, err};
  ConnectionFlags after;
  // Only a parsed top-level command that has connection options replaces after; any other command
  // leaves it empty.
  for (const CLI::App* command : app.get_subcommands()) {
    if (const auto found = afterCommand.find(command); found != afterCommand.end()) {
      after = found->second;
    }
  }
  // A nested command's flags are its own, not its parent's.
  if (resourcesUpload->parsed()) after = afterCommand[resourcesUpload];
  const ConnectionOptions connection = Merge(before, after);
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
  if (diff->parsed()) return RunDiff(connection, diffOptions, io);
  if (update->parsed()) {
    updateOptions.convert = !noConvert;
    // A negative value keeps the wait that UpdateOptions sets.
    if (restartWaitMs >= 0) updateOptions.restartWaitMs = restartWaitMs;
    return RunUpdate(connection, updateOptions, io);
  }
  // encipher and decipher must be tested before image: they are its subcommands, so
  // image->parsed() is true for them as well.
  if (encipher->parsed()) return RunEncipher(cipherIn, cipherOut, io);
  if (decipher->parsed()) return RunDecipher(cipherIn, cipherOut, io);
  if (resourcesUpload->parsed()) return RunResourcesUpload(connection, resourcesOptions, io);
  if (stm32.Parsed()) return stm32.Run(io);
  if (panel.Parsed()) return panel.Run(io);
  // The factory program's flags are merged here from its own map entry, not taken from after.
  if (factory.Parsed()) return factory.Run(Merge(before, afterCommand[factory.Program()]), io);
  if (image->parsed()) {
    if (imageOptions.board.empty()) {
      err << "Błąd: podaj płytę (f101 albo f405), encipher albo decipher.\n";
      return kExitUsage;
    }
    return RunImage(imageOptions, EmbeddedResources(), io);
  }
  // Reached only if none of the commands above was parsed.
  return kExitUsage;
}

}  // namespace trivane::cli
