#pragma once

// What the simulated controller does with each command code. Handlers see a request whose
// password has already been accepted and work on the state under the controller's lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/controller_state.h"

namespace trivane::sim {

struct Request {
  std::uint32_t passHash = 0;
  std::uint8_t code = 0;
  std::uint8_t param = 0;
  std::vector<std::uint8_t> payload;
};

struct Reply {
  // Restart: the connection closes and the controller goes away for a while (the update).
  enum class Kind { Answer, Silent, Close, Restart };

  Kind kind = Kind::Answer;
  std::vector<std::uint8_t> frame;  // the answer, when kind is Answer
  // The field of the answer that repeats part of the request (circuit name, variable number),
  // so a fault can alter it; size 0 when the answer echoes nothing.
  std::size_t echoOffset = 0;
  std::size_t echoSize = 0;
  // The CRC the answer carries, so a fault can spoil it; size 0 when it has none.
  std::size_t crcOffset = 0;
  std::size_t crcSize = 0;

  static Reply Answer(std::vector<std::uint8_t> frame) { return {Kind::Answer, std::move(frame)}; }
  static Reply Silent() { return {Kind::Silent, {}}; }
  static Reply Close() { return {Kind::Close, {}}; }
  static Reply Restart() { return {Kind::Restart, {}}; }
};

Reply Acknowledge();  // acknowledgement, parameter 1: carried out
Reply Refusal();      // acknowledgement, parameter 0: refused

class CommandTable;
// The page, preparation, finish and expansion module commands (block_commands.cpp) and the
// terminal exchange (terminal_command.cpp).
void AddBlockCommands(CommandTable& table);
void AddTerminalCommands(CommandTable& table);

class CommandTable {
 public:
  using Handler = Reply (*)(const Request&, ControllerState&);

  struct Entry {
    Handler handler = nullptr;
    bool answered = true;  // false for the commands whose answer the client never reads
  };

  // Every command the controller knows. Codes without a handler are refused.
  CommandTable();

  void Set(std::uint8_t code, Entry entry) { entries_[code] = entry; }
  bool Answered(std::uint8_t code) const { return entries_[code].answered; }
  Reply Dispatch(const Request& request, ControllerState& state) const;

 private:
  std::array<Entry, 256> entries_{};
};

}  // namespace trivane::sim
