/*
 * Checks CompactHtmlPage and IsHtmlPage on byte buffers built from string literals. Markup lines
 * outside a comment block lose their line ends and run together, while lines from an opening
 * comment line through its closing line keep theirs as CRLF. The page test looks only at the first
 * bytes.
 */
#include "images/html_compaction.h"

#include <gtest/gtest.h>

#include <string>

#include "flash_test_support.h"

namespace trivane {
namespace {

using testing::BytesOf;

// Turns the page into bytes and the compacted bytes back into a string, so each case can compare
// as text.
std::string Compact(const std::string& page) {
  const auto bytes = CompactHtmlPage(BytesOf(page));
  return std::string(bytes.begin(), bytes.end());
}

TEST(HtmlCompaction, CommentBlocksKeepTheirLines) {
  const struct {
    const char* what;
    std::string page;
    std::string compact;
  } cases[] = {
      {"markup and a comment", "a\r\nb\r\n<!--\r\nx\r\n-->\r\nc\r\n",
       "ab\r\n<!--\r\nx\r\n-->\r\nc"},
      {"lines end with LF or CR", "a\nb\r<!--\nx\r-->\nc", "ab\r\n<!--\r\nx\r\n-->\r\nc"},
      {"blank lines inside a comment stay", "<!--\r\n\r\n  f();\t\r\n-->\r\n",
       "\r\n<!--\r\n\r\nf();\r\n-->\r\n"},
      {"one-line comment opens nothing", "a\r\n<!-- x -->\r\nb\r\nc\r\n", "a\r\n<!-- x -->\r\nbc"},
      {"one-line comment inside leaves it open", "<!--\r\n<!-- y -->\r\nz\r\n-->\r\nw\r\n",
       "\r\n<!--\r\n\r\n<!-- y -->\r\nz\r\n-->\r\nw"},
      {"a closing line ends its line outside a comment too", "a\r\n// -->\r\nb\r\n",
       "a// -->\r\nb"},
      {"control characters trimmed", "\x01\t a \x1F\r\n\x0B", "a"},
      {"empty", "", ""},
  };
  // The case label goes into the failure message, so a failing row can be told apart from the rest
  // in one loop.
  for (const auto& c : cases) EXPECT_EQ(Compact(c.page), c.compact) << c.what;
}

TEST(HtmlCompaction, RecognisesThePageByItsFirstCharacters) {
  EXPECT_TRUE(IsHtmlPage(BytesOf("<!DOCTYPE html>")));
  EXPECT_TRUE(IsHtmlPage(BytesOf("<!DocType HTML5")));
  EXPECT_FALSE(IsHtmlPage(BytesOf("<!DOCTYPE htm")));
  // A byte order mark or a leading line break is enough to refuse the page, since the check starts
  // at the first byte; the letter case of the marker does not matter.
  EXPECT_FALSE(IsHtmlPage(BytesOf("\xEF\xBB\xBF<!DOCTYPE html>")));
  EXPECT_FALSE(IsHtmlPage(BytesOf("\r\n<!DOCTYPE html>")));
  EXPECT_FALSE(IsHtmlPage(BytesOf("<html>")));
}

}  // namespace
}  // namespace trivane
