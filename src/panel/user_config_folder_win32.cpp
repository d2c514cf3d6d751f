#include <cstdlib>

#include "panel/user_config_folder.h"

namespace trivane {

std::filesystem::path UserConfigFolder() {
  // Read wide: a user name outside the ANSI code page is part of this path.
  if (const wchar_t* appData = _wgetenv(L"APPDATA"); appData != nullptr && *appData != L'\0') {
    return appData;
  }
  return {};
}

}  // namespace trivane
