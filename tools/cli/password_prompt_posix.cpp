/*
 * Reads one password line from standard input, turning terminal echo off while it is typed and
 * back on afterwards.
 */
#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "cli/password_prompt.h"

namespace trivane::cli {

std::optional<std::string> ReadPassword(std::ostream& Prompts, std::string_view Prompt) {
  const bool terminal = isatty(STDIN_FILENO) != 0;
  termios saved{};
  if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
    Prompts << Prompt << std::flush;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH discards input typed before the change, so it is not taken as the password.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    Prompts << '\n';
  }
  // A CR left by a CR LF line end is dropped before the emptiness test, so a bare CR counts as no
  // password.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!read || line.empty()) return std::nullopt;
  return line;
}

}  // namespace trivane::cli
