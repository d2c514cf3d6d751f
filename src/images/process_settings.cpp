#include "images/process_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <filesystem>
#include <system_error>

namespace trivane {
namespace {

// Both are constant-initialised, so the capture below never sees them unconstructed.
std::u16string gWorkDir;
TFormatSettings gFormatSettings;

// A separator is used only when it is one UTF-16 unit; the locale data is UTF-8 or ASCII.
bool DecodeSingleChar(const char* text, char16_t& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  if (s == nullptr || s[0] == 0) return false;
  if (s[0] < 0x80) {
    if (s[1] != 0) return false;
    out = s[0];
    return true;
  }
  if ((s[0] & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80 && s[2] == 0) {
    out = static_cast<char16_t>(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
    return out >= 0x80;
  }
  if ((s[0] & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80 && s[3] == 0) {
    out = static_cast<char16_t>(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
    return out >= 0x800 && (out < 0xD800 || out > 0xDFFF);
  }
  return false;
}

std::u16string CaptureWorkDir() {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) return {};
  try {
    std::u16string text = dir.u16string();
    if (text.empty() || text.back() != std::filesystem::path::preferred_separator) {
      text.push_back(static_cast<char16_t>(std::filesystem::path::preferred_separator));
    }
    return text;
  } catch (...) {
    // A directory name that is not valid in the narrow encoding cannot be shown or combined
    // as text; relative names then still find files in it.
    return {};
  }
}

// Runs while the library's static objects are initialised, that is before main.
[[maybe_unused]] const bool gCaptured = [] {
  gWorkDir = CaptureWorkDir();
  InitFormatSettings("");
  return true;
}();

}  // namespace

const std::u16string& WorkDir() {
  return gWorkDir;
}

const TFormatSettings& FormatSettings() {
  return gFormatSettings;
}

bool InitFormatSettings(const std::string& LocaleName) {
  locale_t loc = newlocale(LC_NUMERIC_MASK, LocaleName.c_str(), static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return false;
  char16_t sep = u'.';
  if (!DecodeSingleChar(nl_langinfo_l(RADIXCHAR, loc), sep)) sep = u'.';
  freelocale(loc);
  gFormatSettings.DecimalSeparator = sep;
  return true;
}

}  // namespace trivane
