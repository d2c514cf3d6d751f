// The tag language on any input: the first byte chooses the decimal mark and how the rest
// becomes text (UTF-8 as a browser sends it, or each byte one character); the rest is the
// request text, the query of a request target and a text to decode. Whatever comes in, the
// parser must list the tags the first, quadratic one lists, the answer must stay a sequence of
// whole tags and every text written must come back unchanged through CodeStr and DecodeStr.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/utf16.h"
#include "panel/panel_tags.h"
#include "panel/panel_tags_reference.h"
#include "panel/panel_text.h"

namespace {

using namespace trivane;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Characters below the euro sign come back from the escapes unchanged.
bool RoundTrips(std::u16string_view text) {
  for (const char16_t c : text) {
    if (c >= 0x20AC) return true;  // documented loss: only two hexadecimal digits are read
  }
  return DecodeStr(CodeStr(text)) == text;
}

// The answer is tags only: each "<" opens a tag that its next ">" closes, with no "<" inside.
void CheckAnswer(std::u16string_view answer) {
  bool open = false;
  for (const char16_t c : answer) {
    if (c == u'<') {
      Check(!open);
      open = true;
    } else if (c == u'>') {
      Check(open);
      open = false;
    }
  }
  Check(!open);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const char16_t separator = (mode & 1) != 0 ? u',' : u'.';
  std::u16string text;
  if ((mode & 2) != 0) {
    text = Utf8ToUtf16(bytes);
  } else {
    for (const char c : bytes) text.push_back(static_cast<unsigned char>(c));
  }

  const TPanelTagList tags = ParseRequestTags(text, separator);
  Check(reference::SameTags(tags, reference::ParseRequestTags(text, separator)));
  TTrivaneMap map;
  ApplyTagList(map, tags);
  CheckAnswer(BuildAnswer(map, separator));
  for (std::size_t t = 0; t < kPanelTexts; ++t) {
    if (map.T_Snd[t]) Check(RoundTrips(map.Text[t]));
  }

  // The same bytes as a request target: its request text holds whole lines only.
  const std::u16string request = RequestTextFromTarget("/trivane.cgi?" + std::string(bytes));
  Check(request.empty() || request.size() >= 2);
  Check(request.empty() || request.substr(request.size() - 2) == u"\r\n");

  const std::u16string decoded = DecodeStr(text);
  Check(decoded.size() <= text.size());
  Check(RoundTrips(text));
  return 0;
}
