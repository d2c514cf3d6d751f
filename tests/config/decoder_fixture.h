#pragma once

// Decoding helpers for the decoder tests: the images of coder_fixture.h decoded, and sections
// and lines picked out of a decoded text.

#include <string>
#include <string_view>
#include <vector>

#include "config/coder_fixture.h"
#include "config/decoder.h"

namespace trivane::testing {

inline std::u16string Decode(const KVAImages& a, bool noEmpty,
                             std::u16string_view version = u"V4.1.0", char16_t pcb = u'C') {
  return DecodeKVATrivane(version, pcb, *a.Config, *a.Text, noEmpty);
}

inline std::u16string Decode(const KVBImages& b, bool noEmpty,
                             std::u16string_view version = u"V4.1.0", char16_t pcb = u'C') {
  return DecodeKVBTrivane(version, pcb, *b.Config, *b.Vars, noEmpty);
}

// The lines of a text without their CR LF; a text must end in CR LF.
inline std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find(u"\r\n"); at != std::u16string_view::npos;
       at = text.find(u"\r\n", from)) {
    lines.emplace_back(text.substr(from, at - from));
    from = at + 2;
  }
  if (from != text.size()) lines.emplace_back(u"<no CR LF at the end>");
  return lines;
}

// The entry lines of the section whose header is Header.
inline std::vector<std::u16string> Section(std::u16string_view text, std::u16string_view header) {
  std::vector<std::u16string> out;
  bool in = false;
  for (const std::u16string& line : SplitLines(text)) {
    if (line.starts_with(u'#')) {
      in = line == header;
    } else if (in) {
      out.push_back(line);
    }
  }
  return out;
}

}  // namespace trivane::testing
