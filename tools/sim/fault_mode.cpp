/*
 * Converts fault modes to and from their command-line names, and parses the CODE=MODE and CODE=MS
 * settings that give a command code a fault or a delay. Both setting parsers split at the first
 * '=' and require each side to parse completely. Any failure yields nullopt, never a partial
 * result.
 */
#include "sim/fault_mode.h"

#include <charconv>

namespace trivane::sim {

namespace {

// The upper bound for a delay: 600000 ms is ten minutes.
constexpr int kMaxDelayMs = 600000;

struct NamedMode {
  FaultMode mode;
  std::string_view name;
};

// Both lookups scan this table linearly, and a mode missing from it is named "?".
constexpr NamedMode kNames[] = {
    {FaultMode::None, "none"},
    {FaultMode::NoAnswer, "no-answer"},
    {FaultMode::CloseConnection, "close"},
    {FaultMode::Truncated, "truncated"},
    {FaultMode::WrongLength, "wrong-length"},
    {FaultMode::WrongSignature, "wrong-signature"},
    {FaultMode::WrongCode, "wrong-code"},
    {FaultMode::Refuse, "refuse"},
    {FaultMode::AckParam2, "ack-param2"},
    {FaultMode::WrongEcho, "wrong-echo"},
    {FaultMode::WrongCrc, "wrong-crc"},
    {FaultMode::CorruptOnce, "corrupt-once"},
};

// Parses the whole text as a number in `base`; nothing may be left over.
template <typename T>
std::optional<T> ParseWhole(std::string_view text, int base) {
  T value{};
  if (text.empty()) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // A parse that stops early is rejected, so "12ab" fails. from_chars accepts no leading '+' or
  // whitespace, and no '-' for an unsigned type.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::pair<std::string_view, std::string_view>> SplitAtEquals(std::string_view s) {
  // The split is at the first '='. In "0x10=a=b" the mode text is "a=b", which then fails the name
  // lookup.
  const auto eq = s.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::pair{s.substr(0, eq), s.substr(eq + 1)};
}

}  // namespace

std::string_view FaultModeName(FaultMode mode) {
  for (const auto& n : kNames) {
    if (n.mode == mode) return n.name;
  }
  return "?";
}

std::optional<FaultMode> ParseFaultMode(std::string_view name) {
  for (const auto& n : kNames) {
    if (n.name == name) return n.mode;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> ParseCommandCode(std::string_view text) {
  std::optional<unsigned> value;
  // Example: "0x1F" gives 31. "0x" alone is too short for this branch, falls to the decimal parse
  // and fails. "256" parses but is rejected below as above 0xFF.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    value = ParseWhole<unsigned>(text.substr(2), 16);
  } else {
    value = ParseWhole<unsigned>(text, 10);
  }
  if (!value || *value > 0xFF) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

std::optional<std::pair<std::uint8_t, FaultMode>> ParseFaultSetting(std::string_view setting) {
  const auto parts = SplitAtEquals(setting);
  if (!parts) return std::nullopt;
  const auto code = ParseCommandCode(parts->first);
  const auto mode = ParseFaultMode(parts->second);
  if (!code || !mode) return std::nullopt;
  return std::pair{*code, *mode};
}

std::optional<std::pair<std::uint8_t, int>> ParseDelaySetting(std::string_view setting) {
  const auto parts = SplitAtEquals(setting);
  if (!parts) return std::nullopt;
  const auto code = ParseCommandCode(parts->first);
  const auto ms = ParseWhole<int>(parts->second, 10);
  // A negative delay parses as int, so it is rejected here along with anything over the limit.
  if (!code || !ms || *ms < 0 || *ms > kMaxDelayMs) return std::nullopt;
  return std::pair{*code, *ms};
}

}  // namespace trivane::sim
