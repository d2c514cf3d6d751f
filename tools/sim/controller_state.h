#pragma once

// Everything a simulated controller remembers. Plain data without locking: SimController
// guards one instance with its mutex, and the command handlers work on it under that lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "link/checksum.h"
#include "link/task_records.h"
#include "link/version_record.h"
#include "sim/image_kind.h"

namespace trivane::sim {

// A text variable set over the wire holds at most this many bytes, like the controller's own
// text slots; longer texts are cut.
constexpr std::size_t kTextCapacity = 256;
// Texts placed through the test interface may be longer, so that a client can be shown an
// answer that announces more text than it can hold; a frame cannot carry more than this.
constexpr std::size_t kMaxFramePayload = 0xFFFF;

// The value kept for a circuit, or the zero of its type for a name never set.
constexpr std::size_t kPageSize = 256;
// The KVA space is the 512 KiB flash: the firmware image is written over all of it, and the
// KVA settings and texts live in two stretches of it.
constexpr std::size_t kKvaSpacePages = kFlashImageSize / kPageSize;  // 2048
constexpr std::size_t kKvaConfigFirstPage = 6;
constexpr std::size_t kKvaTextFirstPage = 41;
constexpr std::size_t kExpansionModules = 4;
constexpr std::size_t kTerminalGroupPoints = 8;
// Enough for a whole flash write and what surrounds it; older entries are dropped.
constexpr std::size_t kRequestLogCapacity = 8192;

// One group of the terminal exchange: eight digital points and eight analog points. It is
// separate from the circuits addressed by name.
struct TerminalGroup {
  std::uint8_t digital = 0;                                 // bit j = point j
  std::array<std::int32_t, kTerminalGroupPoints> analog{};  // fixed-point, value x 10000
  // How the answer marks the group, so a client can be shown a group it must not take.
  bool digitalValid = true;
  bool analogValid = true;

  bool operator==(const TerminalGroup&) const = default;
};

// One well-formed request as it arrived, in order.
struct LoggedRequest {
  std::uint8_t code = 0;
  std::uint8_t param = 0;
  std::int32_t page = -1;  // page number of a page command's address, otherwise -1

  bool operator==(const LoggedRequest&) const = default;
};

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

  // Memory areas, zero until written or loaded. Out-of-range pages are refused rather than
  // wrapped, so a client addressing them wrongly finds out.
  std::vector<std::uint8_t> kvaSpace = std::vector<std::uint8_t>(kFlashImageSize);
  std::vector<std::uint8_t> kvbSettings = std::vector<std::uint8_t>(kKVBConfigSize);
  std::vector<std::uint8_t> kvbVars = std::vector<std::uint8_t>(kKVBVarsSize);
  std::uint64_t prepares = 0;  // settings read preparations answered
  std::uint64_t finishes = 0;  // settings write finishes answered

  // The last record written to each expansion module; empty until one arrives.
  std::array<std::optional<std::array<std::uint8_t, kExm16Size>>, kExpansionModules>
      expansionModules;
  std::array<TerminalGroup, kTerminalGroups> terminalGroups{};

  std::deque<LoggedRequest> requestLog;

  // Where an image lies in the memory areas.
  std::span<std::uint8_t> Image(ImageKind kind);
  std::span<const std::uint8_t> Image(ImageKind kind) const;
};

}  // namespace trivane::sim
