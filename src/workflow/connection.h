#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace trivane {

// Port used when the port field does not hold a usable port number.
inline constexpr std::uint16_t kFallbackPort = 7080;

// The port field as a port number. Surrounding blanks are ignored; a text that is not a decimal
// integer gives 7080. Values outside 1..65535 also give 7080: cutting them to 16 bits would
// silently reach some unrelated port, and 0 can never be connected to.
std::uint16_t ReadPort(std::u16string_view text);

// Arguments every window passes to a queueing operation, read afresh from its fields each time.
struct TConnection {
  std::u16string Host;  // as typed, unchecked
  std::uint16_t Port = kFallbackPort;
  std::u16string Pass;
  bool Keep = true;
};

TConnection ReadConnection(std::u16string_view hostText, std::u16string_view portText,
                           std::u16string_view passText);

// Initial texts of the connection fields of every window.
struct TConnectionPresets {
  std::u16string Host;
  std::u16string Port;
  std::u16string Password;
};

// The built-in presets.
TConnectionPresets DefaultPresets();

// Names of the environment variables that replace the presets when set and not empty, so that a
// window can be pointed at a simulator without typing.
inline constexpr char kEnvHost[] = "TRIVANE_HOST";
inline constexpr char kEnvPort[] = "TRIVANE_PORT";
inline constexpr char kEnvPassword[] = "TRIVANE_PASSWORD";

using TEnvLookup = std::function<const char*(const char* name)>;

// The built-in presets with the environment's replacements (values in UTF-8).
TConnectionPresets PresetsFromEnvironment(const TEnvLookup& lookup);
TConnectionPresets PresetsFromEnvironment();

}  // namespace trivane
