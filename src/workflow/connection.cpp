/*
 * Turns the connection fields' texts into a TConnection and builds the fields' initial texts.
 * ReadPort accepts surrounding spaces or tabs and one leading sign, and gives kFallbackPort for
 * anything else that is not a decimal number from 1 to 65535. The presets start from the built-in
 * values, and each one is replaced by its environment variable only when that is set and not
 * empty.
 */
#include "workflow/connection.h"

#include <cstdlib>
#include <string>

#include "link/presets.h"
#include "link/utf16.h"

namespace trivane {
namespace {

// Only space and tab are trimmed; any other character, a newline included, then fails the digit
// test.
bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

void Replace(std::u16string& field, const TEnvLookup& lookup, const char* name) {
  const char* value = lookup(name);
  // A variable that is set but empty keeps the preset; values are read as UTF-8.
  if (value != nullptr && value[0] != '\0') field = Utf8ToUtf16(value);
}

}  // namespace

std::uint16_t ReadPort(std::u16string_view text) {
  text = Trim(text);
  bool negative = false;
  // "+80" gives 80, while "-0" is marked negative and falls back even though its value is 0.
  if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  if (text.empty()) return kFallbackPort;
  std::int64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return kFallbackPort;
    value = value * 10 + (c - u'0');
    // Anything this large is out of range already; stop before the sum can overflow.
    if (value > 65535) return kFallbackPort;
  }
  if (negative || value < 1) return kFallbackPort;
  return static_cast<std::uint16_t>(value);
}

TConnection ReadConnection(std::u16string_view hostText, std::u16string_view portText,
                           std::u16string_view passText) {
  // Host and password are taken as typed, without trimming; only the port is parsed.
  return TConnection{std::u16string(hostText), ReadPort(portText), std::u16string(passText), true};
}

TConnectionPresets DefaultPresets() {
  const std::string port = std::to_string(kPresetPort);
  // The digits are ASCII, so widening each char to char16_t gives the same text.
  return TConnectionPresets{kPresetHost, std::u16string(port.begin(), port.end()), kPresetPassword};
}

TConnectionPresets PresetsFromEnvironment(const TEnvLookup& lookup) {
  TConnectionPresets presets = DefaultPresets();
  Replace(presets.Host, lookup, kEnvHost);
  Replace(presets.Port, lookup, kEnvPort);
  Replace(presets.Password, lookup, kEnvPassword);
  return presets;
}

TConnectionPresets PresetsFromEnvironment() {
  // getenv gives null for an unset variable, and Replace then keeps the preset.
  return PresetsFromEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace trivane
