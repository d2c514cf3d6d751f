#include <windows.h>

#include <iostream>

#include "cli/password_prompt.h"

namespace trivane::cli {

std::optional<std::string> ReadPassword(std::ostream& Prompts, std::string_view Prompt) {
  // A console shows the typing unless its echo mode is off; a pipe has no mode at all.
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  const bool terminal = GetConsoleMode(input, &saved) != 0;
  if (terminal) {
    Prompts << Prompt << std::flush;
    SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    SetConsoleMode(input, saved);
    Prompts << '\n';
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!read || line.empty()) return std::nullopt;
  return line;
}

}  // namespace trivane::cli
