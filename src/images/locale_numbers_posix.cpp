#include <langinfo.h>
#include <locale.h>

#include "images/locale_numbers.h"
#include "link/utf16.h"

namespace trivane {
namespace {

// A separator is used only when it is one UTF-16 unit; the locale data is UTF-8 or ASCII.
bool DecodeSingleChar(const char* text, char16_t& out) {
  if (text == nullptr) return false;
  const std::u16string decoded = Utf8ToUtf16(text);
  if (decoded.size() != 1 || decoded[0] == u'\uFFFD') return false;
  out = decoded[0];
  return true;
}

}  // namespace

std::optional<char16_t> LocaleDecimalSeparator(const std::string& LocaleName) {
  locale_t loc = newlocale(LC_NUMERIC_MASK, LocaleName.c_str(), static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return std::nullopt;
  char16_t sep = u'.';
  if (!DecodeSingleChar(nl_langinfo_l(RADIXCHAR, loc), sep)) sep = u'.';
  freelocale(loc);
  return sep;
}

}  // namespace trivane
