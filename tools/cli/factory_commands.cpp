/*
 * Registers the "factory program" command and runs the bench programming of one unit without a
 * window. The run goes in a fixed order through TFactoryRun: Refresh or Prepare for the serial
 * number and MAC, ListCheck, Personalise, then ProgramChip through the STM32 bootloader. For an
 * F101 board it adds a data-flash workflow over the network, and it ends with Finish. Database
 * settings come from the options, with environment variables as fallbacks. Each failing step
 * returns at once with its own exit status.
 */
#include "cli/factory_commands.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "factory/stm32_bootloader.h"
#include "images/embedded_resources.h"
#include "images/flash_images.h"
#include "link/comm_task.h"
#include "link/utf16.h"
#include "workflow/factory_run.h"

namespace trivane::cli {
namespace {

// Accepts only a whole decimal string from 1 to 65535: "3306" gives 3306, while "0", "65536",
// "33a" or an empty string give nullopt.
std::optional<unsigned> ParsePort(const std::string& text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
    return std::nullopt;
  return value;
}

// "COM7" opens serial port number 7. "COM", "COM0" and "COM300" (over 255) fall through and are
// opened as a device path with the whole text.
bool OpenChip(TSTM32BootLoader& boot, const std::string& device) {
  if (device.size() > 3 && device.compare(0, 3, "COM") == 0) {
    const auto number = ParsePort(device.substr(3));
    if (number && *number <= 255) return boot.OpenPort(static_cast<std::uint8_t>(*number));
  }
  return boot.OpenDevice(device);
}

// The replug instructions as lines on a terminal (the dialog's text separates them with CR).
std::string Lines(std::u16string_view text) {
  // Only CR is replaced, so a CR LF pair in the text would become two line feeds.
  std::string lines = Utf16ToUtf8(text);
  for (char& c : lines)
    if (c == '\r') c = '\n';
  return lines;
}

}  // namespace

// The options are bound to members of options_, so parsing fills them; require_subcommand(1) makes
// a bare "factory" a usage error.
FactoryCommand::FactoryCommand(CLI::App& app) {
  factory_ = app.add_subcommand("factory", "Factory programming of a new unit on the bench");
  factory_->require_subcommand(1);
  program_ = factory_->add_subcommand(
      "program", "Next serial number and MAC from the database, program, send, register");
  program_->add_option("--db-host", options_.dbHost, "Production database server")->required();
  program_->add_option("--db-port", options_.dbPort,
                       "Database port (default: TRIVANE_DB_PORT, else 3306)");
  program_->add_option("--db-password", options_.dbPassword,
                       "Database password (default: TRIVANE_DB_PASSWORD)");
  program_->add_option("-D,--device", options_.device, "Programmer: serial device path or COMn")
      ->required();
  program_->add_option("--realization", options_.realization, "Realization of the unit")
      ->required()
      ->check(CLI::IsMember({"KVAC", "KVAD", "KVBC", "KVBD"}));
  program_->add_option("--subtype", options_.subtype, "Subtype of the unit")
      ->required()
      ->check(CLI::IsMember({"M1Q", "M2Q", "M3Q"}));
  program_->add_option("--lang", options_.lang, "Language of the unit")
      ->required()
      ->check(CLI::IsMember({"PL"}));
  program_->add_option("--serial", options_.serial,
                       "Reprogram a unit with this serial number (no record is written)");
  program_->add_flag("--no-prompt", options_.noPrompt,
                     "F101: do not wait for Enter before the network phase");
}

// True only when "factory program" itself was on the command line.
bool FactoryCommand::Parsed() const {
  return program_->parsed();
}

// The count is used because an empty --serial value could not be told from an absent one by the
// string alone.
ExitCode FactoryCommand::Run(const ConnectionOptions& connection, CommandStreams io) const {
  FactoryOptions o = options_;
  o.serialGiven = program_->count("--serial") > 0;
  return RunFactoryProgram(o, connection, io);
}

ExitCode RunFactoryProgram(const FactoryOptions& o, const ConnectionOptions& connection,
                           CommandStreams io) {
  std::vector<ControllerAddress> controllers;
  std::string error;
  // Exactly one controller is required. When ControllersOf failed, its own message is printed;
  // otherwise a fixed message asks for a single address.
  if (!ControllersOf(connection, controllers, error) || controllers.size() != 1) {
    io.err << (error.empty() ? "Błąd: podaj jeden adres trivane-a." : error) << '\n';
    return kExitUsage;
  }
  TDbSettings db;
  db.Host = o.dbHost;
  db.Port = DbPortFromEnvironment();
  // A --db-port that is given but invalid is a usage error, not a fallback to the environment
  // port.
  if (!o.dbPort.empty()) {
    const auto port = ParsePort(o.dbPort);
    if (!port) {
      io.err << "Błąd: niepoprawny port bazy danych.\n";
      return kExitUsage;
    }
    db.Port = *port;
  }
  db.Password = o.dbPassword;
  // The password option wins; an empty option takes the environment variable when it is set, and
  // otherwise stays empty.
  if (db.Password.empty()) {
    if (const char* env = std::getenv(kEnvDbPassword)) db.Password = env;
  }

  // Status and log lines both go to standard error, flushed at once so a bench sees each step as
  // it happens.
  const auto line = [&io](std::u16string_view text) {
    io.err << Utf16ToUtf8(text) << '\n' << std::flush;
  };
  TFactoryRun run(TFactoryFace{.Status = line, .Log = line});
  // With --serial the given number is refreshed without a Prepare call. Otherwise Prepare chooses
  // the numbers: no database gives exit 6, and a refusal gives 1.
  if (o.serialGiven) {
    run.Refresh(Utf8ToUtf16(o.serial));
  } else {
    switch (run.Prepare(db, Today())) {
      case TFactoryRun::TPrepared::Ready:
        break;
      case TFactoryRun::TPrepared::NoDatabase:
        return kExitDatabase;
      case TFactoryRun::TPrepared::Refused:
        return kExitUsage;
    }
  }
  // Standard output carries only these two key=value lines, for a script to read.
  io.out << "serial=" << Utf16ToUtf8(run.Serial()) << '\n'
         << "mac=" << Utf16ToUtf8(run.Mac()) << '\n'
         << std::flush;
  const TFactoryChoice choice{Utf8ToUtf16(o.lang), Utf8ToUtf16(o.realization),
                              Utf8ToUtf16(o.subtype)};
  run.ListCheck(choice);

  TFlashImages images(EmbeddedResources());
  auto boot = std::make_unique<TSTM32BootLoader>();
  boot->SetOnSTM32Info([&io](std::uint8_t, const std::string& text) {
    if (!text.empty()) io.err << text << '\n' << std::flush;
  });
  if (!run.Personalise(images, choice, *boot)) return kExitUsage;
  // A device that does not open is reported by the programming run itself.
  OpenChip(*boot, o.device);
  // Board() is dereferenced here and below, so it must hold a board once Personalise has
  // succeeded.
  const bool programmed = TFactoryRun::ProgramChip(*boot, *run.Board());
  // The programmer port is closed whether programming succeeded or not, before any network phase.
  boot->ClosePort();
  if (!programmed) return kExitBootloader;

  // Only F101 has a network phase; other boards go straight on to registration.
  if (*run.Board() == TFactoryBoard::F101) {
    io.err << Lines(kMsgF101Replug) << '\n' << std::flush;
    // Waits for one line on standard input (Enter or end of input) unless --no-prompt is given.
    if (!o.noPrompt) {
      std::string line;
      std::getline(std::cin, line);
    }
    TCommTask engine;
    const std::unique_ptr<TWorkflow> flow = run.DataFlashPhase(images);
    const TConnection c = controllers.front().Connection();
    // The connection source returns a copy of the one controller's connection, captured by value.
    TWorkflowReport report = flow->Start(engine, [c] { return c; });
    // Prints the messages of each report, then polls again every kPollIntervalMs until the
    // workflow ends.
    for (;;) {
      for (const auto& message : report.Messages) io.err << Utf16ToUtf8(message) << '\n';
      io.err << std::flush;
      if (report.Ended()) break;
      // Nobody can close this loop as a window's operator can: an unknown task is a failure.
      if (report.TaskUnknown) return kExitCommError;
      std::this_thread::sleep_for(std::chrono::milliseconds(TWorkflow::kPollIntervalMs));
      report = flow->Poll();
    }
    if (report.What != TWorkflowReport::State::Succeeded) {
      // A failure that carries an OK task status is the workflow's own, and it maps to 3 so that a
      // failure never exits with 0.
      const ExitCode code = ExitCodeFor(report.FailedStatus);
      return code == kExitOk ? kExitCommError : code;
    }
  }
  // Finish is reached on the --serial path too; its failure counts as a database error.
  return run.Finish(db, choice) ? kExitOk : kExitDatabase;
}

}  // namespace trivane::cli
