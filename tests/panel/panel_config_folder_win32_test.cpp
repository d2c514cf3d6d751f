// Where "Trivane.cnf" is looked for on Windows: the user's application-data folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "panel/panel_config.h"

namespace trivane {
namespace {

namespace fs = std::filesystem;

TEST(PanelConfig, DefaultPathFollowsTheApplicationDataFolder) {
  const wchar_t* saved = _wgetenv(L"APPDATA");
  const std::wstring keep = saved ? saved : L"";
  // A folder name outside every ANSI code page must survive: paths stay UTF-16 throughout.
  _wputenv_s(L"APPDATA", L"C:\\Users\\\u0141ucja \u4e2d\\AppData\\Roaming");
  EXPECT_EQ(DefaultPanelConfigPath(),
            fs::path(L"C:\\Users\\\u0141ucja \u4e2d\\AppData\\Roaming\\Trivane\\Trivane.cnf"));
  _wputenv_s(L"APPDATA", L"");
  EXPECT_TRUE(DefaultPanelConfigPath().empty());
  if (saved) _wputenv_s(L"APPDATA", keep.c_str());
}

}  // namespace
}  // namespace trivane
