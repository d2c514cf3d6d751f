#pragma once

// trivane-cli panel in a child process, on an ephemeral loopback port, quiet.

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace trivane::testing {

// The arguments that serve `dir`/html with the settings `dir`/Trivane.cnf, then `extra`.
inline std::vector<std::string> PanelArgs(const std::filesystem::path& dir,
                                          std::vector<std::string> extra = {}) {
  std::vector<std::string> argv{TRIVANE_CLI_PATH,
                                "panel",
                                "--port",
                                "0",
                                "--bind",
                                "127.0.0.1",
                                "--quiet",
                                "--config",
                                (dir / "Trivane.cnf").string(),
                                "--html",
                                (dir / "html").string()};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

// The port of the "http(s)://127.0.0.1:PORT/" that the panel's first line names; 0 without one.
inline std::uint16_t PortOfFirstLine(ChildProcess& cli) {
  const std::string first = cli.ReadUntil("\n", std::chrono::seconds(5));
  std::smatch port;
  if (!std::regex_search(first, port, std::regex("https?://127\\.0\\.0\\.1:([0-9]+)/"))) return 0;
  return static_cast<std::uint16_t>(std::stoi(port[1]));
}

}  // namespace trivane::testing
