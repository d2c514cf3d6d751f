// trivane-bootsim: a microcontroller serial bootloader on a pseudo-terminal. Prints the slave
// device path on the first line and serves until interrupted, then saves the flash if asked.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "bootsim/boot_simulator.h"

namespace {

// Base 0 reads "0x0413" as hex (1043), a leading 0 as octal and other digits as decimal. Text
// after the digits is ignored. std::stoul throws when there is no number or the value is too
// large, and the try block in main turns that into exit 1.
std::uint32_t ParseNumber(const std::string& text) {
  return static_cast<std::uint32_t>(std::stoul(text, nullptr, 0));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace trivane::bootsim;
  CLI::App app{"Serial bootloader simulator on a pseudo-terminal"};
  BootSimOptions options;
  BootSimFaults faults;
  // The numbers stay text until parsing is done, so ParseNumber can accept hex; the defaults here
  // go through the same path.
  std::string id = "0x0413";
  std::string version = "0x31";
  // --erase is only compared as text, never parsed: "44" turns on ExtendedErase and "43" leaves it
  // off.
  std::string erase = "44";
  std::string flashSize = "0x100000";
  std::string loadFile;
  std::string saveFile;
  std::string nackCommand;
  std::string nackWrite;
  std::string corruptRead;
  std::string silentSyncs = "0";
  app.add_option("--id", id, "product ID answered by Get ID (e.g. 0x0410, 0x0413)");
  app.add_option("--boot-version", version, "bootloader version byte");
  app.add_option("--erase", erase, "erase command offered: 43 or 44")
      ->check(CLI::IsMember({"43", "44"}));
  app.add_option("--flash-size", flashSize, "flash size in bytes");
  app.add_option("--baud", options.LineBaud, "simulated line rate");
  bool noPacing = false;
  app.add_flag("--no-pacing", noPacing, "answer at once instead of at the line rate");
  app.add_flag("--read-protected", options.ReadoutProtected, "start with read-out protection");
  app.add_option("--load", loadFile, "raw flash image to start from");
  app.add_option("--save", saveFile, "file to save the flash to on exit");
  app.add_option("--silent-syncs", silentSyncs, "sync bytes left unanswered ('forever' for all)");
  app.add_option("--nack-command", nackCommand, "command code always refused");
  app.add_option("--nack-write", nackWrite, "Write Memory address refused");
  app.add_option("--corrupt-read", corruptRead, "address whose byte reads back inverted");
  app.add_option("--erase-delay", faults.EraseDelayMs, "extra erase time in ms");
  // CLI11_PARSE returns from main on --help or a bad option, before any number is read.
  CLI11_PARSE(app, argc, argv);

  try {
    // The casts keep only the low bits, so an --id of 0x10413 becomes 0x0413 without any message.
    options.ProductId = static_cast<std::uint16_t>(ParseNumber(id));
    options.BootVersion = static_cast<std::uint8_t>(ParseNumber(version));
    options.FlashSize = ParseNumber(flashSize);
    options.ExtendedErase = erase == "44";
    options.Pacing = !noPacing;
    faults.SilentSyncs = silentSyncs == "forever" ? kForever : ParseNumber(silentSyncs);
    // An empty string means the option was not given, so that fault field keeps the value
    // BootSimFaults starts with.
    if (!nackCommand.empty())
      faults.NackCommand = static_cast<std::uint8_t>(ParseNumber(nackCommand));
    if (!nackWrite.empty()) faults.NackWriteAddress = ParseNumber(nackWrite);
    if (!corruptRead.empty()) faults.CorruptReadAddress = ParseNumber(corruptRead);
  } catch (const std::exception&) {
    std::cerr << "trivane-bootsim: a number could not be read\n";
    return 1;
  }

  // Block the stop signals before any thread starts, so only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  BootSimulator simulator(options);
  if (!loadFile.empty() && !simulator.LoadFlash(loadFile)) {
    std::cerr << "trivane-bootsim: cannot load " << loadFile << '\n';
    return 1;
  }
  // The faults are set after the flash is loaded and before Start, so they are in place before the
  // line is served.
  simulator.SetFaults(faults);
  if (!simulator.Start()) {
    std::cerr << "trivane-bootsim: cannot open a pseudo-terminal\n";
    return 1;
  }
  // std::endl flushes, so a script reading the first output line gets the path at once.
  std::cout << simulator.SlavePath() << std::endl;

  int signal = 0;
  // Returns only on SIGINT or SIGTERM. Both are blocked, so neither ends the process, and Stop and
  // the save below still run.
  sigwait(&stopSignals, &signal);
  simulator.Stop();
  // The flash is saved only after serving has stopped; a failed save gives exit 1 even though the
  // session itself ran.
  if (!saveFile.empty() && !simulator.SaveFlash(saveFile)) {
    std::cerr << "trivane-bootsim: cannot save " << saveFile << '\n';
    return 1;
  }
  return 0;
}
