#pragma once

// Turns a handler's reply into what goes on the wire, altered by the fault in force for the
// command.

#include <cstdint>
#include <vector>

#include "sim/command_table.h"
#include "sim/fault_mode.h"

namespace trivane::sim {

struct WireAction {
  std::vector<std::uint8_t> bytes;  // sent as they are; may be empty
  bool close = false;               // close the connection after sending
  bool silenceAfter = false;        // answer nothing more on this connection
  bool restart = false;             // the controller restarts: every connection ends with it
};

WireAction ShapeReply(Reply reply, FaultMode mode);

}  // namespace trivane::sim
