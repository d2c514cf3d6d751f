// trivane-cli: the configuration language and controller access from a shell.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return trivane::cli::RunCli(args, std::cout, std::cerr);
}
