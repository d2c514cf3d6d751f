#pragma once

// trivane-cli stm32: a microcontroller's serial bootloader from a shell, for scripts and benches.
// Identifies the chip, programs an image with the factory's programming run, or reads memory.

#include <string>

#include "cli/exit_codes.h"
#include "cli/network_commands.h"

namespace CLI {
class App;
}

namespace trivane::cli {

struct Stm32Options {
  std::string device;   // a device path or "COMn"
  std::string image;    // write: Intel HEX or binary, told apart by content
  std::string output;   // read: file to write
  std::string address;  // write: where a binary image goes; read: first address
  std::string size;     // read: byte count
  bool readProtect = false;
  std::string go;  // write: start address after programming; empty: no start
};

// Adds "stm32" with its commands info, write and read to app; Run reads what was parsed.
class Stm32Command {
 public:
  explicit Stm32Command(CLI::App& app);
  bool Parsed() const;
  ExitCode Run(CommandStreams io) const;

 private:
  Stm32Options options_;
  CLI::App* stm32_ = nullptr;
  CLI::App* info_ = nullptr;
  CLI::App* write_ = nullptr;
  CLI::App* read_ = nullptr;
};

}  // namespace trivane::cli
