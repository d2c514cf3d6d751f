#include <windows.h>

#include <string>

#include "link/utf16.h"
#include "panel/machine_name.h"

namespace trivane {

std::string MachineHostName() {
  // The DNS host name, as gethostname gives it on POSIX; not the NetBIOS name.
  wchar_t name[256] = {};
  DWORD size = static_cast<DWORD>(std::size(name));
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size)) return {};
  return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(name), size));
}

}  // namespace trivane
