#include "images/process_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <filesystem>
#include <system_error>

#include "link/utf16.h"

namespace trivane {
namespace {

// Both are constant-initialised, so the capture below never sees them unconstructed.
std::u16string gWorkDir;
TFormatSettings gFormatSettings;

// A separator is used only when it is one UTF-16 unit; the locale data is UTF-8 or ASCII.
bool DecodeSingleChar(const char* text, char16_t& out) {
  if (text == nullptr) return false;
  const std::u16string decoded = Utf8ToUtf16(text);
  if (decoded.size() != 1 || decoded[0] == u'\uFFFD') return false;
  out = decoded[0];
  return true;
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
