#include "images/html_compaction.h"

#include <optional>
#include <string>
#include <string_view>

#include "images/line_split.h"
#include "images/text_file.h"

namespace trivane {

namespace {

constexpr std::string_view kDoctype = "<!doctype html";
constexpr std::u16string_view kCommentOpen = u"<!--";
constexpr std::u16string_view kCommentClose = u"-->";
constexpr std::u16string_view kCrLf = u"\r\n";

char LowerAscii(std::uint8_t byte) {
  return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
}

// Blanks and control characters, as trimmed from both ends of every line.
bool IsTrimmed(char16_t c) {
  return c <= u' ';
}

std::u16string_view Trim(std::u16string_view line) {
  while (!line.empty() && IsTrimmed(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsTrimmed(line.back())) line.remove_suffix(1);
  return line;
}

bool Holds(std::u16string_view line, std::u16string_view part) {
  return line.find(part) != std::u16string_view::npos;
}

}  // namespace

bool IsHtmlPage(std::span<const std::uint8_t> bytes) {
  // The prefix is plain ASCII, and no Windows-1250 letter lower-cases into ASCII, so the bytes
  // can be compared directly.
  if (bytes.size() < kDoctype.size()) return false;
  for (std::size_t i = 0; i < kDoctype.size(); ++i) {
    if (LowerAscii(bytes[i]) != kDoctype[i]) return false;
  }
  return true;
}

std::vector<std::uint8_t> CompactHtmlPage(std::span<const std::uint8_t> bytes) {
  // A page that begins with "<" carries no byte-order mark, so this reads Windows-1250.
  const std::u16string page = DecodeTextFile(bytes).Text;
  std::u16string compact;
  compact.reserve(page.size());
  bool insideComment = false;
  for (std::u16string_view raw : SplitLines(std::u16string_view(page))) {
    const std::u16string_view line = Trim(raw);
    if (Holds(line, kCommentOpen)) {
      compact += kCrLf;
      compact += line;
      compact += kCrLf;
      // A comment closed on its own line leaves the flag as it was.
      if (!Holds(line, kCommentClose)) insideComment = true;
    } else if (Holds(line, kCommentClose)) {
      compact += line;
      compact += kCrLf;
      insideComment = false;
    } else if (insideComment) {
      compact += line;
      compact += kCrLf;
    } else {
      compact += line;
    }
  }
  // Every character read from Windows-1250 has its byte there, so this never comes back empty;
  // should it, the page is kept as it came rather than lost.
  std::optional<std::vector<std::uint8_t>> out = EncodeTextFile(compact, TTextEncoding::Ansi1250);
  if (!out) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  return std::move(*out);
}

}  // namespace trivane
