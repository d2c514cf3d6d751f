#pragma once

// The bootloader's command loop: waits for the sync byte, then serves one command frame after
// another until the line is stopped.

#include <cstdint>
#include <mutex>
#include <vector>

#include "bootsim/boot_simulator.h"
#include "bootsim/chip_memory.h"
#include "bootsim/pty_line.h"

namespace trivane::bootsim {

class BootSession {
 public:
  BootSession(const BootSimOptions& options, PtyLine& line, ChipMemory& memory, std::mutex& lock,
              BootSimFaults& faults, std::uint32_t& restarts);
  void Run();

 private:
  enum class Outcome { Served, Restart, Stopped };
  Outcome Serve(std::uint8_t code);
  Outcome ServeGet();
  Outcome ServeGetVersion();
  Outcome ServeGetId();
  Outcome ServeReadMemory();
  Outcome ServeGo();
  Outcome ServeWriteMemory();
  Outcome ServeErase();
  Outcome ServeExtendedErase();
  Outcome ServeWriteProtect();
  Outcome ServeRestartingCommand(std::uint8_t code);

  // An address frame: four bytes most significant first and their XOR.
  bool ReadAddress(std::uint32_t& address);
  // Reads a memory command's address frame and answers it: ACK when the address lies in memory
  // the command may reach (flash only, for Go), NACK otherwise. True after the ACK.
  bool AcceptAddress(std::uint32_t& address, bool flashOnly);
  void Send(std::uint8_t byte);
  void SendAckedErase();
  // Checks a page-list erase frame (its last byte the XOR of the others) and erases the pages
  // from byte `first` on, each `width` bytes wide, most significant first; ACK or NACK.
  Outcome ErasePageList(const std::vector<std::uint8_t>& frame, std::size_t first,
                        std::size_t width);
  BootSimFaults Faults();

  const BootSimOptions options_;
  PtyLine& line_;
  ChipMemory& memory_;
  std::mutex& lock_;
  BootSimFaults& faults_;
  std::uint32_t& restarts_;
};

}  // namespace trivane::bootsim
