// trivane-cli: the configuration language and controller access from a shell.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_app.h"
#include "console/program_io.h"

int main(int argc, char** argv) {
  trivane::console::UseByteExactOutput();
  const std::vector<std::string> args = trivane::console::Utf8Arguments(argc, argv);
  return trivane::cli::RunCli(args, std::cout, std::cerr);
}
