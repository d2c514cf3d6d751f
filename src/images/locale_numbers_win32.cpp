#include <windows.h>

#include "images/locale_numbers.h"

namespace trivane {
namespace {

// "pl_PL.UTF-8" or "pl_PL@euro" as Windows names it: "pl-PL".
std::wstring WindowsLocaleName(const std::string& name) {
  std::wstring out;
  for (const char c : name) {
    if (c == '.' || c == '@') break;
    out += c == '_' ? L'-' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  return out;
}

}  // namespace

std::optional<char16_t> LocaleDecimalSeparator(const std::string& LocaleName) {
  // "C" and "POSIX" have no Windows counterpart; they stand for the plain point everywhere.
  if (LocaleName == "C" || LocaleName == "POSIX") return u'.';
  const std::wstring name = WindowsLocaleName(LocaleName);
  wchar_t separator[8] = {};
  const int length = GetLocaleInfoEx(name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str(),
                                     LOCALE_SDECIMAL, separator, 8);
  if (length == 0) return std::nullopt;
  // The length counts the closing NUL.
  return length == 2 ? static_cast<char16_t>(separator[0]) : u'.';
}

}  // namespace trivane
