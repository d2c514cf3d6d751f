/*
 * Rebuilds the arguments in UTF-8 from the wide command line and switches standard output and
 * error to binary mode with a UTF-8 console code page.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After <windows.h>: the wide command line splitter.
#include <shellapi.h>

#include <cstdio>

#include "console/program_io.h"

namespace trivane::console {

namespace {

// The first call measures the size including the terminating null; for example, "ab" gives 3 and a
// string of 2 bytes. A size of 1 (empty text) or 0 (failure) gives an empty string.
std::string Utf8Of(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<std::size_t>(size - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // When the wide command line cannot be split, the narrow arguments are used as they are.
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> args;
  // Element 0 is the program name and is skipped, as on POSIX.
  for (int i = 1; i < count; ++i) args.push_back(Utf8Of(wide[i]));
  LocalFree(wide);
  return args;
}

void UseByteExactOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace trivane::console
