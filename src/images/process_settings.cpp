#include "images/process_settings.h"

#include <filesystem>
#include <system_error>

#include "images/locale_numbers.h"

namespace trivane {
namespace {

// Both are constant-initialised, so the capture below never sees them unconstructed.
std::u16string gWorkDir;
TFormatSettings gFormatSettings;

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
  const std::optional<char16_t> separator = LocaleDecimalSeparator(LocaleName);
  if (!separator) return false;
  gFormatSettings.DecimalSeparator = *separator;
  return true;
}

}  // namespace trivane
