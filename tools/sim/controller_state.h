#pragma once

// Everything a simulated controller remembers. Plain data without locking: SimController
// guards one instance with its mutex, and the command handlers work on it under that lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "link/checksum.h"
#include "link/version_record.h"

namespace trivane::sim {

// A text variable set over the wire holds at most this many bytes, like the controller's own
// text slots; longer texts are cut.
constexpr std::size_t kTextCapacity = 256;
// Texts placed through the test interface may be longer, so that a client can be shown an
// answer that announces more text than it can hold; a frame cannot carry more than this.
constexpr std::size_t kMaxFramePayload = 0xFFFF;

// The value kept for a circuit, or the zero of its type for a name never set.
template <typename Map>
typename Map::mapped_type ValueOrZero(const Map& map, const TCircName& name) {
  const auto it = map.find(name);
  return it == map.end() ? typename Map::mapped_type{} : it->second;
}

struct ControllerState {
  std::uint32_t passHash = 0;
  TTrivaneVersion identity{};

  // Circuits by their 8-byte name. Inputs are what the controller reads from its terminals,
  // so only the test interface changes them; the set commands act on the outputs. A name
  // never set reads as off / 0.
  std::map<TCircName, bool> digitalInputs;
  std::map<TCircName, bool> digitalOutputs;
  std::map<TCircName, std::int32_t> analogInputs;   // fixed-point, value x 10000
  std::map<TCircName, std::int32_t> analogOutputs;  // fixed-point, value x 10000

  std::array<std::int32_t, 256> numberVariables{};
  std::array<std::vector<std::uint8_t>, 256> textVariables;

  bool webServerOn = false;

  std::array<std::uint64_t, 256> requestCounts{};           // every well-formed request, by code
  std::array<std::vector<std::uint8_t>, 256> lastRequests;  // whole frame, by code
  std::uint64_t passwordRefusals = 0;
  std::uint64_t restarts = 0;      // restart commands carried out
  std::uint64_t updateStarts = 0;  // update commands carried out

  // Still to come with the block transfers: the KVA address space (settings pages 6-37, texts
  // pages 41-168, flash pages 0-2047 of 512 KiB), the KVB settings and variables spaces, the
  // prepare/finish state of a settings transfer, the four expansion module records and the
  // identity the controller will report after an update.
};

}  // namespace trivane::sim
