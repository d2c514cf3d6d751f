// Where "Trivane.cnf" is looked for on POSIX: the XDG configuration folder, else ~/.config.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "panel/panel_config.h"

namespace trivane {
namespace {

namespace fs = std::filesystem;

TEST(PanelConfig, DefaultPathFollowsTheConfigurationFolder) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(DefaultPanelConfigPath(), fs::path("/tmp/cfg/Trivane/Trivane.cnf"));
  ::unsetenv("XDG_CONFIG_HOME");
  if (const char* home = std::getenv("HOME"); home && *home) {
    EXPECT_EQ(DefaultPanelConfigPath(), fs::path(home) / ".config/Trivane/Trivane.cnf");
  }
  if (saved) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

}  // namespace
}  // namespace trivane
