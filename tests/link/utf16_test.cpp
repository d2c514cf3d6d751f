/*
 * Checks that text converts from UTF-16 to UTF-8 and back unchanged, and that truncated, overlong
 * or invalid bytes and a lone surrogate become U+FFFD instead of failing.
 */
#include <gtest/gtest.h>

#include "link/utf16.h"

namespace trivane {
namespace {

TEST(Utf16, RoundTripsPolishAndAstralCharacters) {
  // The emoji lies outside the 16-bit range, so UTF-16 holds it as a surrogate pair.
  const std::u16string text = u"Hasło sterowania ąęźż \U0001F600";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"ł"), "\xC5\x82");
}

TEST(Utf16, InvalidInputBecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToUtf16("a\xC5"), u"a\uFFFD");          // truncated sequence at the end
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong form
  EXPECT_EQ(Utf8ToUtf16("\xFF"), u"\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");  // lone surrogate
}

}  // namespace
}  // namespace trivane
