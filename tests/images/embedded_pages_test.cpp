#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "embedded_names.h"
#include "images/html_compaction.h"
#include "images/line_split.h"
#include "images/text_file.h"

namespace trivane {
namespace {

using namespace trivane::testing;

// The lines from the one holding "<!--" to the one holding "-->", inclusive.
std::vector<std::string_view> CommentBlock(std::string_view text) {
  const auto lines = SplitLines(text);
  const auto open = std::find_if(lines.begin(), lines.end(), [](std::string_view line) {
    return line.find("<!--") != std::string_view::npos;
  });
  const auto close = std::find_if(open, lines.end(), [](std::string_view line) {
    return line.find("-->") != std::string_view::npos;
  });
  if (open == lines.end() || close == lines.end()) return {};
  return {open, close + 1};
}

std::string_view TrimmedStart(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

// Polish letters stored as Windows-1250 bytes, not as UTF-8: the bytes that would start a
// UTF-8 Polish letter (0xC3 to 0xC5) stand for letters no Polish text uses.
void ExpectWindows1250Polish(std::span<const std::uint8_t> bytes, const std::string& name) {
  EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(),
                          [](std::uint8_t b) { return b >= 0xC3 && b <= 0xC5; }),
            0)
      << name << " looks like UTF-8";
  const std::u16string text = DecodeTextFile(bytes).Text;
  EXPECT_NE(text.find_first_of(u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"), std::u16string::npos) << name;
}

TEST(EmbeddedPages, AreWindows1250PagesWithAScriptInACommentBlock) {
  const auto names = ItemResourceNamesEndingWith("_html_pl");
  ASSERT_EQ(names.size(), 3u + 20u + 8u);  // shared, each board's own, the user slots
  for (const std::string& name : names) {
    const auto bytes = Embedded(name);
    const std::string_view page = AsText(bytes);
    // Only a page that starts exactly so is compacted; anything else would be sent as it is.
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html")) << name;
    EXPECT_TRUE(IsHtmlPage(bytes)) << name;
    EXPECT_NE(page.find("<meta charset=\"windows-1250\">"), std::string_view::npos) << name;
    ExpectWindows1250Polish(bytes, name);

    const auto block = CommentBlock(page);
    ASSERT_GE(block.size(), 4u) << name << ": a script of several lines";
    const auto lines = SplitLines(page);
    const auto at = std::find(lines.begin(), lines.end(), block.front());
    ASSERT_NE(at, lines.begin());
    EXPECT_EQ(*(at - 1), "<script>") << name;
    EXPECT_EQ(*(at + static_cast<std::ptrdiff_t>(block.size())), "</script>") << name;

    // Compaction keeps every line of the script; a statement that ran into the next line
    // would break it.
    const auto compact = CompactHtmlPage(bytes);
    const auto compactBlock = CommentBlock(AsText(compact));
    EXPECT_TRUE(std::equal(
        block.begin(), block.end(), compactBlock.begin(), compactBlock.end(),
        [](std::string_view a, std::string_view b) { return TrimmedStart(a) == TrimmedStart(b); }))
        << name;
  }
}

TEST(EmbeddedTextLists, AreShortPolishLinesEndedByCrLf) {
  const auto names = ItemResourceNamesEndingWith("_txt_pl");
  ASSERT_EQ(names.size(), 24u + 2 * 6u + 7u);  // shared, each board's form of six, F405's own
  bool polish = false;
  for (const std::string& name : names) {
    const auto bytes = Embedded(name);
    const std::string_view text = AsText(bytes);
    ASSERT_TRUE(text.ends_with("\r\n")) << name;
    const auto lines = SplitLines(text);
    EXPECT_EQ(text.size(), std::accumulate(lines.begin(), lines.end(), std::size_t{0},
                                           [](std::size_t n, std::string_view line) {
                                             return n + line.size() + 2;
                                           }))
        << name << ": a line break other than CR LF";
    for (std::string_view line : lines) {
      EXPECT_FALSE(line.empty()) << name;
      EXPECT_LE(line.size(), 40u) << name;
    }
    const std::u16string decoded = DecodeTextFile(bytes).Text;
    polish = polish || decoded.find_first_of(u"ąćęłńóśźż") != std::u16string::npos;
  }
  EXPECT_TRUE(polish);
  ExpectWindows1250Polish(Embedded("01_txt_pl"), "01_txt_pl");
}

}  // namespace
}  // namespace trivane
