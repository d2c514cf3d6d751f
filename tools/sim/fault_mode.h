#pragma once

// Ways the simulator can misbehave for one command code, so that a client can be driven into
// every outcome it must handle. A fault stays in force until it is cleared.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace trivane::sim {

enum class FaultMode : std::uint8_t {
  None,             // answer as a healthy controller would
  NoAnswer,         // carry the command out, send nothing, keep the connection open
  CloseConnection,  // close the connection on receipt; the command is not carried out
  Truncated,        // send only the first part of the answer, then stay silent on the connection
  WrongLength,      // payload one byte short (or one zero byte extra when empty), len consistent
  WrongSignature,   // byte 0 of the answer altered
  WrongCode,        // answer code + 1
  Refuse,           // refusing acknowledgement; the command is not carried out
  AckParam2,        // acknowledgement with parameter 2 instead of the answer
  WrongEcho,        // echoed circuit name, variable number or page address altered
  WrongCrc,         // CRC of the answer altered (terminal exchange); other answers unchanged
  CorruptOnce,      // last byte of the next answer altered, then healthy again (a bad page read)
};

inline constexpr FaultMode kAllFaultModes[] = {
    FaultMode::None,      FaultMode::NoAnswer,    FaultMode::CloseConnection,
    FaultMode::Truncated, FaultMode::WrongLength, FaultMode::WrongSignature,
    FaultMode::WrongCode, FaultMode::Refuse,      FaultMode::AckParam2,
    FaultMode::WrongEcho, FaultMode::WrongCrc,    FaultMode::CorruptOnce,
};

// Command-line names: "none", "no-answer", "close", "truncated", "wrong-length",
// "wrong-signature", "wrong-code", "refuse", "ack-param2", "wrong-echo", "wrong-crc",
// "corrupt-once".
std::string_view FaultModeName(FaultMode mode);
std::optional<FaultMode> ParseFaultMode(std::string_view name);

// A command code written as "0x" followed by hex digits, or as decimal digits; 0 to 255.
std::optional<std::uint8_t> ParseCommandCode(std::string_view text);

// "CODE=MODE", e.g. "0xAA=no-answer".
std::optional<std::pair<std::uint8_t, FaultMode>> ParseFaultSetting(std::string_view setting);

// "CODE=MS", e.g. "0x16=250"; the delay is 0 to 600000 ms.
std::optional<std::pair<std::uint8_t, int>> ParseDelaySetting(std::string_view setting);

}  // namespace trivane::sim
